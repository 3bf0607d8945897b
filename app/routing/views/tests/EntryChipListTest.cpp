/*
 * Drives the chip list as a user would, with double clicks, context menu events and keys, and
 * checks the signals and menus that result. The fixture owns one list of a fixed size; show fills
 * it and lets it lay itself out, after which centreOf can tell where a chip is. Other tests check
 * that entry text is not treated as markup and that a very long list stays one scrolling view.
 */
#include "EntryChipList.h"

#include "TestSupport.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace routing {
namespace {

using engine::testing::drainEvents;

// Chips host0, host1 and so on, all deletable; a test that needs a label chip clears the flag on
// one.
QList<EntryChip> chips(int count) {
    QList<EntryChip> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        list.append({QStringLiteral("host%1.example.com").arg(i), QColor(Qt::lightGray), std::nullopt, true});
    }
    return list;
}

class EntryChipListTest : public ::testing::Test {
protected:
    explicit EntryChipListTest(settings::Language language = settings::Language::en)
        : list(settings::AppLocalizations(language)) {
        list.resize(500, 300);
    }
    // Events are run until the rows have places; the click positions are worked out from those.
    void show(QList<EntryChip> shown) {
        list.setChips(std::move(shown));
        list.show();
        QApplication::processEvents();
        drainEvents();
    }
    QPoint centreOf(int row) const { return list.visualRect(list.model()->index(row, 0)).center(); }
    // Sends the context menu event itself, in viewport coordinates with the matching global point.
    // sendEvent returns after the event is handled, so an empty spy means no menu was shown, and
    // the result is null.
    QMenu* secondaryClick(int row) {
        QSignalSpy shown(&list, &EntryChipList::menuShown);
        const QPoint global = list.viewport()->mapToGlobal(centreOf(row));
        QContextMenuEvent event(QContextMenuEvent::Mouse, centreOf(row), global);
        QApplication::sendEvent(list.viewport(), &event);
        return shown.isEmpty() ? nullptr : list.findChild<QMenu*>();
    }

    EntryChipList list;
};

TEST_F(EntryChipListTest, DoubleClickAsksToDeleteOnlyADeletableChip) {
    auto shown = chips(3);
    shown[1].deletable = false;  // a label chip
    show(shown);
    QSignalSpy deletes(&list, &EntryChipList::deleteRequested);

    const struct {
        int row;
        bool deletes;
    } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        // Cleared for each case, so the count belongs to this double click alone.
        deletes.clear();
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOf(c.row));
        ASSERT_EQ(deletes.count(), c.deletes ? 1 : 0) << c.row;
        if (c.deletes) {
            EXPECT_EQ(deletes.front().front().toInt(), c.row);
        }
    }
    // Between and after the chips there is nothing to delete.
    deletes.clear();
    // Near the bottom right corner of the 500 by 300 list, far beyond three short chips.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(490, 290));
    EXPECT_EQ(deletes.count(), 0);
}

TEST_F(EntryChipListTest, MenuDeletesTheChipUnderThePointerAndLabelChipHasNone) {
    auto shown = chips(3);
    shown[0].deletable = false;
    show(shown);
    QSignalSpy deletes(&list, &EntryChipList::deleteRequested);

    EXPECT_EQ(secondaryClick(0), nullptr);
    // Row 2 and not the first, so a menu that acted on a fixed row 0 would fail the last check.
    QMenu* menu = secondaryClick(2);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Delete"));
    menu->actions().front()->trigger();
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.front().front().toInt(), 2);
}

class ChineseEntryChipListTest : public EntryChipListTest {
protected:
    // The base constructor takes the language, so the same helpers run over a Chinese list.
    ChineseEntryChipListTest() : EntryChipListTest(settings::Language::zh) {}
};

TEST_F(ChineseEntryChipListTest, MenuReadsInChineseAndFollowsALanguageChange) {
    show(chips(1));
    QMenu* menu = secondaryClick(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("删除"));
    // secondaryClick returns the first menu it finds under the list, so the old one is closed and
    // events drained before the next is asked for.
    menu->close();
    drainEvents();

    list.retranslate(settings::AppLocalizations(settings::Language::en));
    menu = secondaryClick(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Delete"));
}

TEST_F(EntryChipListTest, EntryTextIsNotMarkup) {
    show({{QStringLiteral("<img src=x>"), QColor(Qt::white), std::nullopt, true}});
    // The model keeps the text as entered, while the tooltip must have it escaped, because Qt
    // shows a tooltip that looks like markup as rich text.
    EXPECT_EQ(list.model()->index(0, 0).data().toString(), QStringLiteral("<img src=x>"));
    const QString tip = list.model()->index(0, 0).data(Qt::ToolTipRole).toString();
    EXPECT_FALSE(tip.contains(QStringLiteral("<img"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;img src=x&gt;"))) << tip.toStdString();
    EXPECT_TRUE(list.visualRect(list.model()->index(0, 0)).isValid());
}

TEST_F(EntryChipListTest, AHundredThousandEntriesAreOneViewAndScroll) {
    show(chips(100000));
    // Far fewer widgets than entries: the chips are drawn by the view and are not widgets of their
    // own.
    EXPECT_LT(list.findChildren<QWidget*>().size(), 200);
    EXPECT_TRUE(list.indexAt(centreOf(0)).isValid());

    // The same rows again, as after a write elsewhere: the list stays where the user scrolled.
    QScrollBar& bar = *list.verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar.maximum() > 100000, 10000);  // laid out in batches meanwhile
    bar.setValue(bar.maximum() / 2);
    drainEvents();
    const int scrolled = bar.value();
    ASSERT_GT(scrolled, 0);
    list.setChips(chips(100000));
    drainEvents();
    EXPECT_EQ(bar.value(), scrolled);
    // A chip lies at the middle of the viewport, so the kept position shows rows and not an empty
    // area.
    EXPECT_TRUE(list.indexAt(list.viewport()->rect().center()).isValid());
}

// From the keyboard: Delete asks to delete the current chip, a label chip not; the menu key's
// menu is the current chip's, wherever the pointer is.
TEST_F(EntryChipListTest, DeleteAndTheMenuKeyActOnTheCurrentChip) {
    auto shown = chips(3);
    shown[1].deletable = false;
    show(shown);
    QSignalSpy deletes(&list, &EntryChipList::deleteRequested);
    list.setFocus(Qt::TabFocusReason);
    list.setCurrentIndex(list.model()->index(2, 0));
    QTest::keyClick(&list, Qt::Key_Delete);
    ASSERT_EQ(deletes.size(), 1);
    // takeFirst also removes the signal from the spy, so the empty check after the second key
    // press sees only what that press caused.
    EXPECT_EQ(deletes.takeFirst().at(0).toInt(), 2);
    list.setCurrentIndex(list.model()->index(1, 0));
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_TRUE(deletes.isEmpty());

    list.setCurrentIndex(list.model()->index(0, 0));
    QSignalSpy menus(&list, &EntryChipList::menuShown);
    // The event is marked as coming from the keyboard, and its points lie away from the first
    // chip: the list's centre and a spot off the screen. Row 0 can therefore only come from the
    // current index.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, list.rect().center(), QPoint(-1000, -1000));
    QApplication::sendEvent(list.viewport(), &event);
    ASSERT_EQ(menus.size(), 1);
    auto* menu = list.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    menu->actions().front()->trigger();
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.takeFirst().at(0).toInt(), 0);
    menu->close();
}

} // namespace
} // namespace routing
