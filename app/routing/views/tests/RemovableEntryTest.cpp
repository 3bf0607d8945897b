/*
 * Checks one entry chip: its text, its deletion by double click or menu, and the ways its menu
 * opens. Passing a delete callback is what makes a chip deletable; without one it is a label that
 * ignores double clicks and opens no menu. The callback only raises a counter in the fixture, so
 * tests that loop over several chips set it back to zero first.
 */
#include "RemovableEntry.h"

#include "TestSupport.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace routing {
namespace {

using engine::testing::drainEvents;

class RemovableEntryTest : public ::testing::Test {
protected:
    // The callback stays empty for a label chip. Otherwise it captures the fixture, so the chip
    // must not outlive the test.
    std::unique_ptr<RemovableEntry> chip(bool deletable, settings::Language language = settings::Language::en) {
        std::function<void()> onDelete;
        if (deletable) onDelete = [this] { ++deletes; };
        // The text looks like markup, which a label left to detect its format would render as
        // bold.
        auto entry = std::make_unique<RemovableEntry>(QStringLiteral("<b>example.com</b>"), QColor(Qt::yellow),
                                                      std::nullopt, onDelete, settings::AppLocalizations(language));
        entry->show();
        drainEvents();
        return entry;
    }
    // Sends the context menu event straight to the chip. sendEvent returns once it is handled, so
    // menuShown has been emitted by then or was not at all, and the signal decides whether a menu
    // is returned.
    static QMenu* openMenuBySecondaryClick(RemovableEntry& entry) {
        QSignalSpy shown(&entry, &RemovableEntry::menuShown);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), entry.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&entry, &event);
        return shown.isEmpty() ? nullptr : entry.findChild<QMenu*>();
    }
    int deletes = 0;
};

TEST_F(RemovableEntryTest, ShowsItsTextPlain) {
    auto entry = chip(true);
    EXPECT_EQ(entry->textFormat(), Qt::PlainText);
    EXPECT_EQ(entry->text(), QStringLiteral("<b>example.com</b>"));
}

TEST_F(RemovableEntryTest, DoubleClickDeletesAndLabelChipIgnoresIt) {
    for (const bool deletable : {true, false}) {
        deletes = 0;
        auto entry = chip(deletable);
        QTest::mouseDClick(entry.get(), Qt::LeftButton);
        EXPECT_EQ(deletes, deletable ? 1 : 0) << deletable;
    }
}

TEST_F(RemovableEntryTest, MenuDeleteInBothLanguages) {
    const struct {
        settings::Language language;
        const char* item;
    } cases[] = {{settings::Language::en, "Delete"}, {settings::Language::zh, "删除"}};
    for (const auto& c : cases) {
        deletes = 0;
        auto entry = chip(true, c.language);
        QMenu* menu = openMenuBySecondaryClick(*entry);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), QString::fromUtf8(c.item));
        // Triggers the action directly, so the menu need not be clicked.
        menu->actions().front()->trigger();
        EXPECT_EQ(deletes, 1);
    }
}

TEST_F(RemovableEntryTest, LabelChipOpensNoMenu) {
    auto entry = chip(false);
    EXPECT_EQ(openMenuBySecondaryClick(*entry), nullptr);
    // No menu may even have been created, not just none shown.
    EXPECT_EQ(entry->findChildren<QMenu*>().size(), 0);
}

TEST_F(RemovableEntryTest, LongPressOpensTheMenu) {
    auto entry = chip(true);
    QSignalSpy shown(entry.get(), &RemovableEntry::menuShown);
    QTest::mousePress(entry.get(), Qt::LeftButton, {}, QPoint(3, 3));
    // The hold time comes from the platform's settings; the two extra seconds allow for a slow
    // machine.
    ASSERT_TRUE(shown.wait(QApplication::styleHints()->mousePressAndHoldInterval() + 2000));
    QTest::mouseRelease(entry.get(), Qt::LeftButton, {}, QPoint(3, 3));
    // Letting go after a long press must not count as a deletion.
    EXPECT_EQ(deletes, 0);
}

TEST_F(RemovableEntryTest, ShortClickOpensNoMenu) {
    auto entry = chip(true);
    QSignalSpy shown(entry.get(), &RemovableEntry::menuShown);
    QTest::mouseClick(entry.get(), Qt::LeftButton, {}, QPoint(3, 3));
    // Waits past the full hold time after the release, so a press timer left running would be
    // caught.
    EXPECT_FALSE(shown.wait(QApplication::styleHints()->mousePressAndHoldInterval() + 200));
}

} // namespace
} // namespace routing
