/*
 * Drives a real chip list with synthetic mouse and context-menu events, then checks the menu
 * entries, the chosen signal and the chip backgrounds that result. The fixture fills and shows the
 * list before each test, and the helpers turn a row number into a viewport position and then into
 * the texts of the menu opened there.
 */
#include "EntryChipModel.h"
#include "SetChipList.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace routing {
namespace {

class SetChipListTest : public ::testing::Test {
protected:
    SetChipListTest() : list(settings::AppLocalizations(settings::Language::en)) {
        list.resize(500, 200);
        // A user set, a built-in small set (Edit only) and a built-in app set (no menu at all).
        list.setChips({{QStringLiteral("mine"), true, true, true},
                       {QStringLiteral("GFW"), false, false, true},
                       {QStringLiteral("Proxy"), false, false, false}});
        list.show();
        engine::testing::drainEvents();
    }
    QPoint centreOf(int row) const { return list.visualRect(list.model()->index(row, 0)).center(); }
    QStringList menuAt(int row) {
        // Menus from an earlier call may still exist as children, so they are closed here and
        // hidden ones are skipped below.
        for (QMenu* old : list.findChildren<QMenu*>()) old->close();
        engine::testing::drainEvents();
        QSignalSpy shown(&list, &SetChipList::menuShown);
        QContextMenuEvent event(QContextMenuEvent::Mouse, centreOf(row), list.viewport()->mapToGlobal(centreOf(row)));
        QApplication::sendEvent(list.viewport(), &event);
        if (shown.isEmpty()) return {};
        QStringList items;
        for (QMenu* menu : list.findChildren<QMenu*>()) {
            if (!menu->isVisible()) continue;
            for (const QAction* action : menu->actions()) items << action->text();
        }
        return items;
    }

    SetChipList list;
};

TEST_F(SetChipListTest, MenuHoldsDeleteThenEditAsEachChipAllows) {
    EXPECT_EQ(menuAt(0), (QStringList{"Delete", "Edit"}));
    EXPECT_EQ(menuAt(1), (QStringList{"Edit"}));
    EXPECT_EQ(menuAt(2), QStringList{});
}

TEST_F(SetChipListTest, AClickChoosesAndTheSelectedChipIsPaintedApart) {
    QSignalSpy chosen(&list, &SetChipList::chosen);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(1));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().toInt(), 1);
    // The role must be the one under which the model returns its EntryChip; with another, each
    // value would be a default chip and the backgrounds could not differ.
    const auto background = [&](int row) {
        return list.model()->index(row, 0).data(Qt::UserRole + 1).value<EntryChip>().background;
    };
    EXPECT_NE(background(0), background(1));
    // The click is only reported: row 0 keeps its distinct background, and the clicked row 1 still
    // looks like row 2.
    EXPECT_EQ(background(1), background(2));
}

} // namespace
} // namespace routing
