#include "ChoiceChips.h"

#include "TestSupport.h"

#include <QPushButton>

#include <gtest/gtest.h>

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

} // namespace
} // namespace ui
