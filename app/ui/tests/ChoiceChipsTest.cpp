#include "ChoiceChips.h"
#include "MakeChild.h"

#include "TestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace ui {
namespace {

QStringList shownOrder(const ChoiceChips& chips) {
    QList<const QPushButton*> buttons;
    for (const QString& key : chips.keys()) buttons.append(chips.chip(key));
    std::sort(buttons.begin(), buttons.end(), [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (const QPushButton* button : buttons) texts.append(button->text());
    return texts;
}

// A chip made after the others (a group added while the page shows) takes its place in the
// order of the keys, as a fresh start would show it, not the end of the row.
TEST(ChoiceChips, ChipsStandInTheOrderOfTheKeys) {
    ChoiceChips chips;
    chips.resize(600, 40);
    chips.show();
    chips.setChip(QStringLiteral("all"), QStringLiteral("All"));
    chips.setChip(QStringLiteral("c"), QStringLiteral("C"));
    chips.removeChipsExcept({QStringLiteral("all"), QStringLiteral("c")});
    chips.setChip(QStringLiteral("b"), QStringLiteral("B"));
    chips.removeChipsExcept({QStringLiteral("all"), QStringLiteral("b"), QStringLiteral("c")});
    engine::testing::drainEvents();
    EXPECT_EQ(chips.keys(), (QStringList{"all", "b", "c"}));
    EXPECT_EQ(shownOrder(chips), (QStringList{"All", "B", "C"}));
    chips.removeChipsExcept({QStringLiteral("all"), QStringLiteral("c")});
    engine::testing::drainEvents();
    EXPECT_EQ(shownOrder(chips), (QStringList{"All", "C"}));
}

// Wrapping chips in a narrow card: every chip lies inside the width, on more rows, in the order
// of the keys; a chip made later still takes its place in the order.
TEST(ChoiceChips, WrappingChipsStayInsideANarrowWidth) {
    QWidget card;
    auto column = std::make_unique<QVBoxLayout>();
    auto* chips = makeChild<ChoiceChips>(&card, ChipRows::wrap);
    column->addWidget(chips);
    column->addStretch(1);
    card.setLayout(column.release());
    card.resize(200, 300);
    const QStringList names{"Black List", "White List", "Proxy All", "Play2", "Play3"};
    QStringList keys;
    for (const QString& name : names) {
        keys << name;
        if (name != QStringLiteral("Play2")) chips->setChip(name, name);
    }
    chips->setChip(QStringLiteral("Play2"), QStringLiteral("Play2"));
    chips->removeChipsExcept(keys);
    card.show();
    engine::testing::drainEvents();
    QList<QPushButton*> buttons = chips->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 5);
    for (const QPushButton* button : buttons)
        EXPECT_TRUE(chips->rect().contains(button->geometry())) << button->text().toStdString();
    std::sort(buttons.begin(), buttons.end(), [](const QPushButton* a, const QPushButton* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    QStringList order;
    for (const QPushButton* button : buttons) order << button->text();
    EXPECT_EQ(order, names);
    EXPECT_GT(buttons.back()->y(), buttons.front()->y()) << "on more than one row";
}

// The arrows move the focus along the chips in their order, a chip made late among them, and
// round at the ends.
TEST(ChoiceChips, ArrowsMoveAlongTheChipsInTheirOrder) {
    ChoiceChips chips;
    chips.resize(600, 40);
    chips.setChip(QStringLiteral("a"), QStringLiteral("A"));
    chips.setChip(QStringLiteral("c"), QStringLiteral("C"));
    chips.show();
    chips.setChip(QStringLiteral("b"), QStringLiteral("B"));
    chips.removeChipsExcept({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    engine::testing::drainEvents();
    chips.chip(QStringLiteral("a"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chips.chip(QStringLiteral("a")), Qt::Key_Right);
    EXPECT_TRUE(chips.chip(QStringLiteral("b"))->hasFocus());
    QTest::keyClick(chips.chip(QStringLiteral("b")), Qt::Key_Right);
    EXPECT_TRUE(chips.chip(QStringLiteral("c"))->hasFocus());
    QTest::keyClick(chips.chip(QStringLiteral("c")), Qt::Key_Right);
    EXPECT_TRUE(chips.chip(QStringLiteral("a"))->hasFocus());
    QTest::keyClick(chips.chip(QStringLiteral("a")), Qt::Key_Left);
    EXPECT_TRUE(chips.chip(QStringLiteral("c"))->hasFocus());
}

} // namespace
} // namespace ui
