// The nodes page over the node list of the development-core stack: what a tap, a drag and the
// menus raise, shown through the states that come back.

#include "NodesPageFixture.h"
#include "KeyboardActs.h"

#include "FittedText.h"
#include "MultiSelectBar.h"
#include "NodeGroupBar.h"
#include "NodeRowEdits.h"
#include "NodeTable.h"
#include "NodeTableHeader.h"
#include "NodesPane.h"
#include "NodesToolbar.h"

#include "NodeColumns.h"
#include "NodeTableModel.h"
#include "SelectorNames.h"

#include "ChoiceChips.h"
#include "TestSupport.h"

#include "x/proxy/proxy.pb.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <set>

namespace nodes::testing {
namespace {

using settings::Col;
using settings::Language;
using settings::ProxySelectorMode;

// Every character has to survive on screen. A widget that took this for rich text would show a
// bold x and an image, so comparing with the whole string tells plain drawing from markup.
const QString kMarkup = QStringLiteral("<b>x</b><img src=x>");

// Separators are left out, so the size of the result is the number of entries a user could choose.
QStringList menuTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator()) texts << action->text();
    return texts;
}

// The search goes through all descendants of root by object name, so a caller needs no knowledge
// of which widget owns the menu.
QMenu& submenuNamed(const QWidget& root, const QString& name) {
    auto* menu = root.findChild<QMenu*>(name);
    EXPECT_NE(menu, nullptr) << name.toStdString();
    return *menu;
}

// Begins from a default state, so whatever a test does not pass keeps its default. The two fields
// that decide what a row tap does, the selector mode and whether the proxy selector is used, have
// to be given each time.
core::ConnectionControllerState connectionWith(ProxySelectorMode mode, bool usesProxySelector,
                                               core::XStatus status = core::XStatus::disconnected) {
    core::ConnectionControllerState state;
    state.status = status;
    state.proxySelectorMode = mode;
    state.usesProxySelector = usesProxySelector;
    return state;
}

// Reads a flag out of the row's own record, whereas a check mark is kept beside the rows in the
// state's checked set. That is why selection and ticks are collected by two functions.
std::set<std::int64_t> shownIdsWhere(const NodeListState& state, bool (*test)(const db::OutboundHandler&)) {
    std::set<std::int64_t> ids;
    for (const auto& row : state.rows)
        if (test(row->handler)) ids.insert(row->id());
    return ids;
}

// The shown rows with the check mark.
std::set<std::int64_t> shownChecked(const NodeListState& state) {
    // Takes the ids that are both ticked and on show; an id still in the checked set whose row is
    // not in the present list is not counted.
    std::set<std::int64_t> ids;
    for (const auto& row : state.rows)
        if (state.checked.contains(row->id())) ids.insert(row->id());
    return ids;
}
bool isSelected(const db::OutboundHandler& h) { return h.selected; }

// The columns of `image` inside `box` that hold a pixel unlike the box's right edge.
int inkWidth(const QImage& image, const QRect& box) {
    // The sample comes from near the top right corner, so the measure holds only while that spot
    // is blank. Text reaching so far would itself be taken for the background.
    const QRgb background = image.pixel(box.right() - 1, box.top() + 2);
    int left = -1;
    int right = -1;
    // QRect::right() is the last column inside the box, and the loop stops short of it, so a line
    // drawn along that edge is not counted as ink.
    for (int x = box.left(); x < box.right(); ++x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            if (image.pixel(x, y) != background) {
                // The first inked column fixes left, while each later one moves right along. One
                // unlike pixel settles a column, hence the break.
                if (left < 0) left = x;
                right = x;
                break;
            }
        }
    }
    // The result is a span, gaps between letters included: ink first seen in column 10 and last in
    // column 14 gives 14 - 10 + 1 = 5. A box with no ink gives 0.
    return left < 0 ? 0 : right - left + 1;
}

TEST_F(NodesPageTest, NamesFromOutsideShowAsTheirOwnText) {
    const auto rows = showNodes({kMarkup});
    makeGroup(kMarkup, {rows[0].id});
    ASSERT_TRUE(run(LoadNodes{}));
    ASSERT_TRUE(run(SetMultiSelectMode{true}));
    openPage(1200);
    // One group was made here and the default group is a view as well, which makes two.
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.multiSelect && s.views.size() == 2; }));

    // A chip's key is the group's name behind a "group:" prefix, so the markup goes through the
    // key untouched too.
    const QPushButton* chip = pane().groupBar().chips().chip(QStringLiteral("group:") + kMarkup);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), kMarkup);
    EXPECT_TRUE(menuTexts(submenuNamed(pane(), QStringLiteral("deleteGroupMenu"))).contains(kMarkup));
    EXPECT_TRUE(menuTexts(pane().multiSelectBar().groupMenu()).contains(kMarkup));

    // The cell draws every character: markup drawn as rich text would leave a bold "x" only.
    const int remark = static_cast<int>(pane().model().columns().indexOf(Col::remark));
    const QModelIndex cell = pane().model().index(0, remark);
    EXPECT_EQ(cell.data().toString(), kMarkup);
    const QImage picture = pane().table().viewport()->grab().toImage();
    QFont font = pane().table().font();
    font.setPointSizeF(12);
    const int plainWidth = QFontMetrics(font).horizontalAdvance(kMarkup);
    // The text is measured at 12 points and three quarters of that is asked for, which tolerates a
    // name drawn somewhat smaller. Were the plain text 120 px wide, the ink would have to span
    // more than 90, far beyond a single bold x.
    EXPECT_GT(inkWidth(picture, pane().table().visualRect(cell)), plainWidth * 3 / 4);

    // A narrow window lists the views instead.
    openPage(599);
    EXPECT_FALSE(pane().groupBar().isWide());
    // Entry 0 stands for all nodes and the views follow it, so the group made here comes third,
    // after the default one.
    EXPECT_EQ(pane().groupBar().list().itemText(2), kMarkup);
}

// In a narrow window the list names the view shown, whichever entry was chosen.
TEST_F(NodesPageTest, TheNarrowViewListNamesTheViewShown) {
    const auto rows = showNodes({QStringLiteral("a"), QStringLiteral("b")});
    makeGroup(QStringLiteral("work"), {rows[0].id});
    ASSERT_TRUE(run(LoadNodes{}));
    openPage(599);
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.views.size() == 2; }));
    QComboBox& list = pane().groupBar().list();
    // Two views make three entries, because entry 0 means that no view is chosen.
    ASSERT_EQ(list.count(), 3);
    // Between entries 2 and 1 a view is set both before and after, so the wait below may pass at
    // once and the check on the index is what tells them apart. Entry 0 comes last and has to take
    // the view away again.
    for (const int entry : {2, 1, 0}) {
        SCOPED_TRACE(list.itemText(entry).toStdString());
        list.setCurrentIndex(entry);
        // QComboBox sends activated only for a user's choice and not for setCurrentIndex, so the
        // signal is raised by hand after the index is set.
        emit list.activated(entry);
        ASSERT_TRUE(waitForShown([entry](const NodeListState& s) { return s.view.has_value() == (entry > 0); }));
        // The index is watched for a while and not read once, since a state arriving after the
        // choice can set the list again.
        EXPECT_TRUE(engine::testing::holdsFor([&] { return list.currentIndex() == entry; }))
            << "shows " << list.currentText().toStdString();
    }
}

// One tap on the first row: the page's mode and the connection before it, then the mark it should
// leave. When selects and checks are both false, the tap must change nothing.
struct TapCase {
    const char* name;
    bool multiSelect;
    bool usesProxySelector;
    ProxySelectorMode mode;
    bool selects;
    bool checks;
};

TEST_F(NodesPageTest, ARowTapSelectsByHandChecksInMultiSelectAndOtherwiseDoesNothing) {
    const auto rows = showNodes({"a", "b"});
    openPage(1200);
    for (const TapCase& c : {
             TapCase{"manual", false, true, ProxySelectorMode::manual, true, false},
             TapCase{"auto", false, true, ProxySelectorMode::auto_, false, false},
             TapCase{"manual without the proxy selector", false, false, ProxySelectorMode::manual, false, false},
             TapCase{"multi-select", true, true, ProxySelectorMode::manual, false, true},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run(SetMultiSelectMode{c.multiSelect}));
        // The first case leaves the row selected, so each case unselects it before it starts. The
        // record is taken from the controller's present state, as earlier steps may have replaced
        // the one stored at the beginning.
        ASSERT_TRUE(run(SelectNode{controller().state().rows[0], false}));
        setConnection(connectionWith(c.mode, c.usesProxySelector));
        // The tap waits until the mode, the selection and the tick all show their starting values;
        // otherwise its outcome could be mistaken for what the previous case left behind.
        ASSERT_TRUE(waitForShown([&](const NodeListState& s) {
            return s.multiSelect == c.multiSelect && !s.rows[0]->handler.selected && !s.checked.contains(s.rows[0]->id());
        }));

        tapCell(0, Col::remark);
        // A change can be waited for, but the lack of one cannot. Where nothing should happen, the
        // loop just runs for 100 ms, so that a wrong change has time to show.
        if (c.selects || c.checks) {
            EXPECT_TRUE(waitForShown([&](const NodeListState& s) {
                return s.rows[0]->handler.selected == c.selects && s.checked.contains(s.rows[0]->id()) == c.checks;
            }));
        } else {
            engine::testing::processEventsFor(std::chrono::milliseconds(100));
        }
        const NodeListState& shown = pane().shownState();
        // The sets cover all shown rows, so a tap that also marked the second row would fail here.
        EXPECT_EQ(shownIdsWhere(shown, isSelected),
                  c.selects ? std::set<std::int64_t>{rows[0].id} : std::set<std::int64_t>{});
        EXPECT_EQ(shownChecked(shown),
                  c.checks ? std::set<std::int64_t>{rows[0].id} : std::set<std::int64_t>{});
    }
}

// The table takes the keyboard: arrows reach a cell, Space ticks its box in multi-select and Enter
// picks the node otherwise, as the taps do.
TEST_F(NodesPageTest, TheKeysTickAndPickARowAsTheTapsDo) {
    ui::KeyboardActs keys;
    showNodes({"a", "b"});
    openPage(1200);
    NodeTable& table = pane().table();
    // This is a bit test: StrongFocus and WheelFocus contain the TabFocus bit and pass as well.
    ASSERT_TRUE(table.focusPolicy() & Qt::TabFocus);
    ASSERT_TRUE(run(SetMultiSelectMode{true}));
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.multiSelect; }));
    const int select = static_cast<int>(pane().model().columns().indexOf(Col::select));
    // indexOf gives -1 for a column that is not laid out, and a model index made from that would
    // be invalid.
    ASSERT_GE(select, 0);
    table.setFocus(Qt::TabFocusReason);
    // The cursor starts on the first row and Down takes it to the second before Space is pressed.
    // The tick is then looked for on the second row, which proves the arrow moved.
    table.setCurrentIndex(pane().model().index(0, select));
    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Space);
    EXPECT_TRUE(waitForShown([](const NodeListState& s) { return s.checked.contains(s.rows[1]->id()); }));

    ASSERT_TRUE(run(SetMultiSelectMode{false}));
    // Manual mode with the proxy selector in use is the combination in which a tap selects a row,
    // so Enter is tried under the same one.
    setConnection(connectionWith(ProxySelectorMode::manual, true));
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return !s.multiSelect; }));
    // The position is looked up after multi-select is off, so it fits the columns laid out now.
    const int remark = static_cast<int>(pane().model().columns().indexOf(Col::remark));
    ASSERT_GE(remark, 0);
    table.setCurrentIndex(pane().model().index(0, remark));
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_TRUE(waitForShown([](const NodeListState& s) { return s.rows[0]->handler.selected; }));
}

// A double-click on a row, as the window system delivers it (press, release, press, double-click,
// release), selects the node once and leaves it selected.
TEST_F(NodesPageTest, ADoubleClickOnARowSelectsItOnce) {
    showNodes({"a", "b"});
    openPage(1200);
    setConnection(connectionWith(ProxySelectorMode::manual, true));
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return !s.rows[0]->handler.selected; }));
    QWidget& viewport = *pane().table().viewport();
    const QPointF at = cellCentre(0, Col::remark);
    // The held buttons are those down after the event: none for a release, the left one for a
    // press or a double-click. sendEvent delivers at once, so the order of the calls is the order
    // the table sees.
    const auto send = [&](QEvent::Type type) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, viewport.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&viewport, &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    // The first tap's selection is shown before the second press comes, as at a user's pace.
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.rows[0]->handler.selected; }));
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    // The node is already shown as selected, so waiting for that would pass at once. The loop runs
    // on for 200 ms instead, to let a wrong unselect arrive.
    engine::testing::processEventsFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(pane().shownState().rows[0]->handler.selected) << "the second press unselected it";
}

// The node of a deleted group belongs to no group; the group bar's All chip still reaches it.
TEST_F(NodesPageTest, ANodeOfADeletedGroupIsReachedThroughTheAllChip) {
    storeNodes({"a"});
    // Only this node goes into Work and Home gets none, so later an empty list can only mean Home,
    // and two rows mean that the node of the deleted group is back.
    const auto grouped = storeNodes({"b"});
    makeGroup(QStringLiteral("Work"), {grouped[0].id});
    makeGroup(QStringLiteral("Home"));
    ASSERT_TRUE(run(LoadNodes{}));
    openPage(1200);
    ui::ChoiceChips& chips = pane().groupBar().chips();
    // QList::startsWith compares the first element, so this asks that All be the first chip.
    ASSERT_TRUE(chips.keys().startsWith(QStringLiteral("all")));
    ASSERT_TRUE(waitForShown([](const NodeListState& s) {
        // A view is a variant that can hold something other than a group; get_if gives null for
        // those and they are passed over.
        return std::any_of(s.views.begin(), s.views.end(), [](const NodeView& v) {
            const auto* group = std::get_if<db::OutboundHandlerGroup>(&v);
            return group && group->name == QStringLiteral("Work");
        });
    }));
    QTest::mouseClick(chips.chip(QStringLiteral("group:Work")), Qt::LeftButton);
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.view.has_value(); }));
    // The group is copied out of the state, because deleting it changes the view it was read from.
    const auto work = std::get<db::OutboundHandlerGroup>(*controller().state().view);
    ASSERT_TRUE(run(DeleteNodeGroup{work}));
    // Going by way of the empty Home view clears the rows first. The two rows seen after All is
    // clicked must then have been read for it and cannot be left over.
    QTest::mouseClick(chips.chip(QStringLiteral("group:Home")), Qt::LeftButton);
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.view.has_value() && s.rows.isEmpty(); }));
    QTest::mouseClick(chips.chip(QStringLiteral("all")), Qt::LeftButton);
    EXPECT_TRUE(waitForShown([](const NodeListState& s) { return !s.view && s.rows.size() == 2; }));
    EXPECT_TRUE(chips.chip(QStringLiteral("all"))->isChecked());
}

// Choosing another group shows its rows from their top.
TEST_F(NodesPageTest, AnotherGroupStartsAtItsTop) {
    QStringList names;
    for (int i = 0; i < 120; ++i) names << QStringLiteral("n%1").arg(i);
    const auto stored = storeNodes(names);
    std::vector<std::int64_t> ids;
    for (const auto& row : stored) ids.push_back(row.id);
    // Every node is in the group, so both views have 120 rows and the same scroll range. The bar
    // cannot reach 0 merely because the new list is shorter.
    makeGroup(QStringLiteral("Work"), ids);
    ASSERT_TRUE(run(LoadNodes{}));
    openPage(1200);
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.rows.size() == 120 && !s.views.isEmpty(); }));
    QScrollBar* bar = pane().table().verticalScrollBar();
    // The range comes from the layout, which can follow the state later. With a maximum still at 0
    // the next line would scroll nowhere, and the last check would pass without proving anything.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    ui::ChoiceChips& chips = pane().groupBar().chips();
    // The chips may be built after the state is shown, and until then chip() gives null for this
    // key.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return chips.chip(QStringLiteral("group:Work")) != nullptr; }));
    QTest::mouseClick(chips.chip(QStringLiteral("group:Work")), Qt::LeftButton);
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.view.has_value() && s.rows.size() == 120; }));
    EXPECT_EQ(bar->value(), 0);
}

// An empty catalogue says how to add a node, in the table's place; an empty group says it has
// none; the hint goes once there are rows.
TEST_F(NodesPageTest, AnEmptyListSaysHowToAddANode) {
    makeGroup(QStringLiteral("Home"));
    ASSERT_TRUE(run(LoadNodes{}));
    openPage(1200, Language::zh);
    // A list not yet read has no rows either; loaded is what tells an empty catalogue from one
    // still on its way.
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.loaded; }));
    EXPECT_TRUE(pane().emptyHint().isVisible());
    EXPECT_FALSE(pane().table().isVisible());
    EXPECT_TRUE(pane().emptyHint().text().startsWith(QString::fromUtf8("还没有节点。点击上方的 +"))) << pane().emptyHint().text().toStdString();

    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return !s.views.isEmpty(); }));
    // No node is stored yet, so whichever view comes first is an empty one.
    ASSERT_TRUE(run(ChangeNodeView{controller().state().views.front()}));
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.view.has_value(); }));
    EXPECT_EQ(pane().emptyHint().text(), QString::fromUtf8("这里还没有节点。"));

    // With no view chosen the list takes in all groups, so the new node appears whatever group it
    // falls into.
    ASSERT_TRUE(run(ChangeNodeView{std::nullopt}));
    storeNodes({"a"});
    ASSERT_TRUE(run(LoadNodes{}));
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.rows.size() == 1; }));
    EXPECT_FALSE(pane().emptyHint().isVisible());
    EXPECT_TRUE(pane().table().isVisible());
}

// A sorted title is bold with its arrow beside it, in the fixed column the wide layout gives it
// (the narrow one shows icons there): it stays whole in both languages.
TEST(NodeTableHeaderTitles, ASortedTitleFitsItsColumnWhole) {
    const QFont font = QApplication::font();
    for (const int windowWidth : {800, 1280}) {
        for (const Language language : {Language::en, Language::zh}) {
            for (const Col column : {Col::usable, Col::speed, Col::ping, Col::active}) {
                const QString title = nodeColumnTitle(column, language);
                SCOPED_TRACE(title.toStdString() + " at " + std::to_string(windowWidth));
                const auto width = nodeColumnWidth(column, windowWidth, language == Language::zh);
                // The width is optional and the next line reads it, so the test stops here for a
                // column without a fixed width.
                ASSERT_TRUE(width);
                // The padding is taken off on both sides and the arrow once, which leaves the room
                // a sorted title really has.
                const int room = *width - 2 * NodeTableHeader::kCellPadding - NodeTableHeader::kArrowWidth;
                // fitHeaderTitle gives back the text it could show; if that equals the title,
                // nothing was cut.
                EXPECT_EQ(fitHeaderTitle(font, title, room, true).shown, title);
            }
        }
    }
}

TEST_F(NodesPageTest, TappingOneTitleThreeTimesSortsByItThenReversedThenNotAtAll) {
    showNodes({"b", "c", "a"});
    openPage(1200);
    // The steps are written relative to the column's own default. If that were 1, the three taps
    // would give 1, then -1, then no sort.
    const int direction = defaultSortDirection(Col::remark);
    const std::optional<NodeSortSpec> steps[] = {NodeSortSpec{Col::remark, direction},
                                                 NodeSortSpec{Col::remark, -direction}, std::nullopt};
    // Each tap builds on the one before, so the steps cannot be reordered or run alone.
    for (const auto& expected : steps) {
        tapHeader(Col::remark);
        EXPECT_TRUE(waitForShown([&](const NodeListState& s) { return s.sort == expected; }));
        // The header keeps its own look for drawing, so it is checked apart from the state; the
        // arrow must agree with the order of the rows.
        EXPECT_EQ(pane().table().header().look().sort, expected);
    }
    EXPECT_EQ(pane().shownState().rows.size(), 3);
}

// row is where the press lands, and checked lists row positions, which the test turns into ids.
// From the middle of the first row, 120 px ends in the third when rows are more than 48 and at
// most 80 px high. From the fourth of five rows the same drag runs past the end, so only the last
// two are ticked.
struct DragCase {
    const char* name;
    int row;
    std::vector<int> checked;
};

TEST_F(NodesPageTest, DraggingOverTheCheckBoxesChecksTheRowsPassed) {
    const auto rows = showNodes({"a", "b", "c", "d", "e"});
    ASSERT_TRUE(run(SetMultiSelectMode{true}));
    openPage(1200);
    for (const DragCase& c : {DragCase{"120 px from the fourth of five rows", 3, {3, 4}},
                              DragCase{"120 px from the first row", 0, {0, 1, 2}}}) {
        SCOPED_TRACE(c.name);
        // Ticks from the previous case are cleared and seen to be gone first, as the sets are
        // compared for equality below.
        ASSERT_TRUE(run(CheckAllNodes{false}));
        ASSERT_TRUE(waitForShown([](const NodeListState& s) { return shownChecked(s).empty(); }));
        QWidget* viewport = pane().table().viewport();
        const QPoint start = cellCentre(c.row, Col::select);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // One move in each 100 ms is taken; the clock moves on between them.
        for (int dy = 30; dy <= 120; dy += 30) {
            m_fakeClock.advance(std::chrono::milliseconds(100));
            // A move is caused by no button, so the first button argument is NoButton, while the
            // held set keeps the left one. Without it the table would see a hover and not a drag.
            QMouseEvent move(QEvent::MouseMove, start + QPoint(0, dy), viewport->mapToGlobal(start + QPoint(0, dy)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(0, 120));
        std::set<std::int64_t> expected;
        for (const int i : c.checked) expected.insert(rows[i].id);
        // Equality also asks that no row outside the drag be ticked.
        EXPECT_TRUE(waitForShown([&](const NodeListState& s) { return shownChecked(s) == expected; }));
    }
}

// With every node gone the page shows how to add one, and nothing to do with ticked rows.
TEST_F(NodesPageTest, TheMultiSelectBarGoesWithTheLastNode) {
    const auto rows = showNodes({"a", "b"});
    ASSERT_TRUE(run(SetMultiSelectMode{true}));
    openPage(1200);
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.multiSelect && s.rows.size() == 2; }));
    EXPECT_TRUE(pane().multiSelectBar().isVisible());
    // Both rows go in one command, so the page passes from a full list straight to an empty one.
    ASSERT_TRUE(run(DeleteNodes{{rows[0].id, rows[1].id}}));
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.loaded && s.rows.isEmpty(); }));
    auto* hint = pane().findChild<QWidget*>(QStringLiteral("nodesEmpty"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(pane().multiSelectBar().isVisible());
    // Multi-select is not switched on again, so the bar can return only if the mode outlasted the
    // empty list.
    showNodes({"c"});
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.rows.size() == 1; }));
    EXPECT_TRUE(pane().multiSelectBar().isVisible()) << "multi-select is still on";
}

TEST_F(NodesPageTest, DeleteGroupNeverOffersTheDefaultGroupAndAddToGroupDoes) {
    const auto rows = showNodes({"a"});
    makeGroup(QStringLiteral("work"));
    makeGroup(QStringLiteral("home"));
    ASSERT_TRUE(run(LoadNodes{}));
    ASSERT_TRUE(run(SetMultiSelectMode{true}));
    openPage(1200);
    // The three views are the two groups made here and the default one.
    ASSERT_TRUE(waitForShown([](const NodeListState& s) { return s.views.size() == 3 && s.multiSelect; }));

    // The group is stored as "default" but the menus show a translated name, so that name is what
    // has to be looked for.
    const QString defaultName = selectorDisplayName(QStringLiteral("default"), Language::en);
    QMenu& deleteGroup = submenuNamed(pane(), QStringLiteral("deleteGroupMenu"));
    EXPECT_FALSE(menuTexts(deleteGroup).contains(defaultName));
    EXPECT_EQ(menuTexts(deleteGroup).size(), 2);
    EXPECT_TRUE(menuTexts(pane().multiSelectBar().groupMenu()).contains(defaultName));
    // Three entries against two in the delete menu: the default group is the only difference.
    EXPECT_EQ(menuTexts(pane().multiSelectBar().groupMenu()).size(), 3);

    for (QAction* action : deleteGroup.actions())
        if (action->text() == QStringLiteral("work")) action->trigger();
    EXPECT_TRUE(waitForShown([](const NodeListState& s) { return s.views.size() == 2; }));
    // The menu is found again by name and not through the reference held above, so the check also
    // holds if the page has made a new one.
    EXPECT_FALSE(menuTexts(submenuNamed(pane(), QStringLiteral("deleteGroupMenu"))).contains(QStringLiteral("work")));
}

TEST_F(NodesPageTest, TheRowMenuEditsInADialogOverAWideWindowAndDeletesAfterAsking) {
    auto socks = sampleNode(QStringLiteral("b"));
    // The protocol field is an Any, so PackFrom records the message's type along with its bytes,
    // and the editor opens on a Socks node.
    socks.config.mutable_outbound()->mutable_protocol()->PackFrom(x::proxy::SocksClientConfig());
    const QList<db::OutboundHandler> rows{storeNode(sampleNode(QStringLiteral("a"))), storeNode(socks)};
    ASSERT_TRUE(run(LoadNodes{}));
    openPage(1200);
    QTest::mouseClick(pane().table().viewport(), Qt::RightButton, {}, cellCentre(1, Col::remark));
    QMenu* menu = pane().rowMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuTexts(*menu), (QStringList{"Edit", "Delete"}));

    menu->findChild<QAction*>(QStringLiteral("editNode"))->trigger();
    // The editor opens through the event loop and not inside trigger(), so the dialog has to be
    // waited for.
    ASSERT_TRUE(engine::testing::processEventsUntil(
        [&] { return window.findChild<QDialog*>(QStringLiteral("editorDialog")) != nullptr; }));
    window.findChild<QAbstractButton*>(QStringLiteral("editorCancel"))->click();
    ASSERT_TRUE(engine::testing::processEventsUntil([&] {
        // A dialog may be hidden first and destroyed later, so either counts as closed.
        const auto* dialog = window.findChild<QDialog*>(QStringLiteral("editorDialog"));
        return !dialog || !dialog->isVisible();
    }));
    // The serialized bytes are compared, so a change to any field of the config made in spite of
    // Cancel would be caught.
    EXPECT_EQ(storedNode(rows[1].id)->config.SerializeAsString(), rows[1].config.SerializeAsString());

    QTest::mouseClick(pane().table().viewport(), Qt::RightButton, {}, cellCentre(1, Col::remark));
    ASSERT_NE(pane().rowMenu(), nullptr);
    pane().rowMenu()->findChild<QAction*>(QStringLiteral("deleteNode"))->trigger();
    QAbstractButton* agree = nullptr;
    // The button is looked up on each turn, and it must be visible: one belonging to a dialog
    // already put away does not count as the question being open.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] {
        agree = window.findChild<QAbstractButton*>(QStringLiteral("editorSave"));
        return agree && agree->isVisible();
    }));
    EXPECT_TRUE(storedNode(rows[1].id).has_value()) << "nothing goes before the answer";
    agree->click();
    EXPECT_TRUE(waitForShown([](const NodeListState& s) { return s.rows.size() == 1; }));
    EXPECT_FALSE(storedNode(rows[1].id));
}

// A node is deleted only after a question, which names what still uses it when something does:
// Cancel keeps it, Delete deletes it.
TEST_F(NodesPageTest, DeletingAUsedNodeAsksFirstNamingWhatUsesIt) {
    const QList<db::OutboundHandler> rows = showNodes({QStringLiteral("free"), QStringLiteral("used")});
    std::vector<QStringList> asked;
    // Stands in for the service that says what uses the nodes: a text when the used node is among
    // the ids, an empty one otherwise. A coroutine lambda reads its captures from the closure
    // object, so deleteQuestion must stay alive and unreplaced while a question is pending.
    deleteQuestion = [&asked, used = QString::number(rows[1].id)](core::StoredKind kind, QStringList ids) -> QCoro::Task<QString> {
        asked.push_back(ids);
        const bool isUsed = kind == core::StoredKind::node && ids.contains(used);
        co_return isUsed ? QStringLiteral("Work: to used") : QString();
    };
    openPage(1200);
    const auto deleteRow = [&](int row) {
        QTest::mouseClick(pane().table().viewport(), Qt::RightButton, {}, cellCentre(row, Col::remark));
        ASSERT_NE(pane().rowMenu(), nullptr);
        pane().rowMenu()->findChild<QAction*>(QStringLiteral("deleteNode"))->trigger();
    };
    // A hidden label counts as no question, so a dialog that was closed but not yet destroyed is
    // seen as gone.
    const auto question = [&] {
        auto* label = window.findChild<QLabel*>(QStringLiteral("deleteNodesQuestion"));
        return label && label->isVisible() ? label : nullptr;
    };
    deleteRow(1);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return question() != nullptr; }));
    EXPECT_EQ(question()->text(), QStringLiteral("Work: to used"));
    window.findChild<QAbstractButton*>(QStringLiteral("editorCancel"))->click();
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return question() == nullptr; }));
    // A delete started in spite of Cancel would reach the store a little later, so the node is
    // watched for a while.
    EXPECT_TRUE(engine::testing::holdsFor([&] { return storedNode(rows[1].id).has_value(); }));

    deleteRow(1);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return question() != nullptr; }));
    window.findChild<QAbstractButton*>(QStringLiteral("editorSave"))->click();
    EXPECT_TRUE(waitForShown([](const NodeListState& s) { return s.rows.size() == 1; }));
    EXPECT_FALSE(storedNode(rows[1].id));

    // A node nothing uses is asked about by its name.
    deleteRow(0);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return question() != nullptr; }));
    // The service answered with an empty text, and the page then puts its own question with the
    // node's name in it.
    EXPECT_EQ(question()->text(), QStringLiteral("Delete the node \u201c" "free" "\u201d? This cannot be undone."));
    EXPECT_TRUE(storedNode(rows[0].id).has_value());
    window.findChild<QAbstractButton*>(QStringLiteral("editorSave"))->click();
    EXPECT_TRUE(waitForShown([](const NodeListState& s) { return s.rows.empty(); }));
    // The used node was asked about twice, once cancelled and once agreed, and the free one once.
    // An answer is not kept for the next attempt.
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(NodesPageTest, ARowIsMeasuredOnceUntilAnInputOfItChanges) {
    QList<db::OutboundHandler> stored;
    // Four rows hold three different codes: JP twice, US and an empty one.
    for (const char* code : {"JP", "JP", "US", ""}) {
        auto row = sampleNode(QStringLiteral("node ") + QString::fromLatin1(code));
        row.countryCode = QString::fromLatin1(code);
        stored.push_back(storeNode(std::move(row)));
    }
    ASSERT_TRUE(run(LoadNodes{}));
    setConnection(connectionWith(ProxySelectorMode::manual, true));
    openPage(1200);
    NodeRowDelegate& delegate = pane().table().rowDelegate();
    // Rows are measured as they are painted, and grab() paints the viewport at once. The counter
    // is a running total, so each later check compares it with first.
    pane().table().viewport()->grab();
    const int first = delegate.measuredRows();
    EXPECT_GE(first, 4);
    pane().table().viewport()->grab();
    EXPECT_EQ(delegate.measuredRows(), first);
    // One picture per country code, the globe for the codes without a flag.
    EXPECT_EQ(delegate.flags().cachedCodes(), 3);

    // Read again, every row is a new record: those that show the same keep their measure, and
    // the one whose selection (an input of its marks) changed is measured again.
    execSql(QStringLiteral("UPDATE outbound_handlers SET selected = 1 WHERE id = %1").arg(stored[2].id));
    // The old record marks the list as it was before the reload. Waiting for a different one keeps
    // an earlier state from passing.
    const NodeRowPtr before = pane().model().rowAt(0);
    ASSERT_TRUE(run(LoadNodes{}));
    ASSERT_TRUE(waitForShown([&](const NodeListState& s) {
        return s.rows.size() == 4 && s.rows[0] != before &&
               std::any_of(s.rows.begin(), s.rows.end(), [](const NodeRowPtr& r) { return r->handler.selected; });
    }));
    pane().table().viewport()->grab();
    // If the first painting measured 4 rows, the total is now 5: three records kept their measure
    // though they were read anew.
    EXPECT_EQ(delegate.measuredRows(), first + 1);

    // The marks depend on the mode: a new mode measures the rows again.
    setConnection(connectionWith(ProxySelectorMode::auto_, true));
    pane().table().viewport()->grab();
    // One row was measured after the reload and all four again for the mode: with first at 4 the
    // total is at least 9.
    EXPECT_GE(delegate.measuredRows(), first + 5);
}

TEST_F(NodesPageTest, ThePageStartsOnTheNodesAndSwitchesToTheSubscriptions) {
    openPage(800);
    EXPECT_EQ(page->segment(), OutboundPageSegment::nodes);
    QTest::mouseClick(&page->segmentButton(OutboundPageSegment::subscriptions), Qt::LeftButton);
    // The segment changes within the click itself, so it is read without waiting.
    EXPECT_EQ(page->segment(), OutboundPageSegment::subscriptions);
    EXPECT_FALSE(pane().isVisible());
    EXPECT_EQ(page->segmentButton(OutboundPageSegment::subscriptions).text(), QStringLiteral("Subscription"));
}

TEST(ChainRowAfterEdit, KeepsIdAndSelectionAndDropsWhatBelongedToTheOldHops) {
    db::OutboundHandler row;
    // Each field gets a value unlike its default, so one that the edit keeps and one that it
    // clears can be told apart below.
    row.id = 7;
    row.selected = true;
    row.countryCode = QStringLiteral("JP");
    row.serverIp = QStringLiteral("192.0.2.1");
    row.ok = 2;
    row.ping = 80;
    row.speed = 12.5;
    row.subId = 3;
    x::ChainHandlerConfig chain;
    chain.set_tag("new chain");
    const db::OutboundHandler edited = chainRowAfterEdit(row, chain);
    EXPECT_EQ(edited.id, 7);
    EXPECT_TRUE(edited.selected);
    EXPECT_EQ(edited.config.chain().tag(), "new chain");
    // Country, address and test results described the server behind the old hops, so a changed
    // chain must start without them.
    EXPECT_TRUE(edited.countryCode.isEmpty());
    EXPECT_TRUE(edited.serverIp.isEmpty());
    EXPECT_EQ(edited.ok, 0);
    EXPECT_EQ(edited.ping, 0);
    EXPECT_EQ(edited.speed, 0);
    EXPECT_FALSE(edited.subId);
}

TEST(FitText, ShrinksToFitAndCutsTheLastLineAtTheSmallestSize) {
    QFont base;
    base.setPointSizeF(12);
    // The 10 and the 42 return in the checks below as the smallest font size and the greatest
    // height. One short word fits in 200 px at the base size of 12, so nothing shrinks.
    const FittedText shortName = fitText(QStringLiteral("Tokyo"), base, 200, {10, 4, 42});
    EXPECT_EQ(shortName.font.pointSizeF(), 12);
    EXPECT_EQ(shortName.lines, QStringList{QStringLiteral("Tokyo")});

    // This makes 400 characters, more than 120 by 42 px can hold at 10 points, so both shrinking
    // and cutting are needed.
    const QString longName = QString(QStringLiteral("long name ")).repeated(40);
    const FittedText cut = fitText(longName, base, 120, {10, 4, 42});
    EXPECT_EQ(cut.font.pointSizeF(), 10);
    EXPECT_LE(cut.height(), 42);
    ASSERT_FALSE(cut.lines.isEmpty());
    // U+2026 is the ellipsis that marks the cut.
    EXPECT_TRUE(cut.lines.back().endsWith(QChar(0x2026)));
}

} // namespace
} // namespace nodes::testing
