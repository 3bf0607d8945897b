/*
 * Drives the node list controller with events and compares the state it publishes with the
 * database, the settings and the messages shown. Most tests store nodes straight in the database,
 * run LoadNodes so that the list takes them up, run one event to its end and read both sides.
 * Where overlap or timing matters, controller().add starts an event without waiting, and
 * processEventsUntil or drainEvents lets its answers land. A fake clock drives the spacing of
 * publications and drag moves, so a test has to advance it before such a limit passes.
 */
#include "NodesFixture.h"
#include "NewNodeEvent.h"

#include "CoreController.h"

#include "CapturedLog.h"
#include "HandlerRows.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include "AppDatabase.h"

#include "x/clientgrpc/clientgrpc.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <vector>

namespace nodes::testing {
namespace {

using engine::testing::drainEvents;
using engine::testing::processEventsUntil;
using engine::testing::runTask;
using settings::Col;
using Ids = std::vector<std::int64_t>;

class NodeListTest : public NodesFixture {
protected:
    // Stores nodes of those names and shows them. The views are watched from after the rows on:
    // a round trip through the database lets their first answers land, so what is published
    // later is the test's own.
    QList<db::OutboundHandler> showNodes(const QStringList& names) {
        auto rows = storeNodes(names);
        EXPECT_TRUE(run(LoadNodes{}));
        queryInt(QStringLiteral("SELECT 1"));
        return rows;
    }
    // The fields are filled in before the insert, so the row does not exist in the database
    // without them.
    db::OutboundHandler storeNodeWith(const QString& name, const std::function<void(db::OutboundHandler&)>& fill) {
        auto row = sampleNode(name);
        fill(row);
        return storeNode(std::move(row));
    }
    // Writes past the controller: the shown rows do not change until an event reads them again.
    // The nodes are linked to this group besides any group they are already in.
    void makeGroup(const QString& name, const Ids& ids) {
        runTask(m_repository->addHandlerGroup(name));
        runTask(m_repository->addHandlerIdsToGroup(name, ids));
    }
    // Sorted, so that comparisons do not hang on the order in which the database returns the
    // links.
    Ids groupIds(const QString& name) {
        Ids ids;
        for (const auto& row : runTask(m_repository->getGroupHandlers(name))) ids.push_back(row.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // In the order of the table, so comparisons with this check the sorting too.
    QStringList shownNames() const {
        QStringList names;
        for (const auto& row : controller().state().rows) names << db::rowHandlerTag(row->handler);
        return names;
    }
    // Takes a plain function pointer, so a lambda given here cannot capture. The result is a set:
    // it tells which rows match, not where they stand.
    std::set<std::int64_t> shownWhere(bool (*test)(const db::OutboundHandler&)) const {
        std::set<std::int64_t> ids;
        for (const auto& row : controller().state().rows)
            if (test(row->handler)) ids.insert(row->id());
        return ids;
    }
    // The shown rows with the check mark.
    std::set<std::int64_t> shownChecked() const {
        std::set<std::int64_t> ids;
        for (const auto& row : controller().state().rows)
            if (controller().state().checked.contains(row->id())) ids.insert(row->id());
        return ids;
    }
    // Reads the database and not the shown rows. Tests compare it with shownWhere(isSelected) to
    // see that the two agree.
    std::set<std::int64_t> storedSelected() {
        std::set<std::int64_t> ids;
        for (const auto& row : storedNodes({.selected = true})) ids.insert(row.id);
        return ids;
    }
    // Declaring this overload hides the fixture's own controller(), which the using line brings
    // back for the calls that change the list.
    const NodeListController& controller() const { return *m_controller; }
    using NodesFixture::controller;
    // Empty when nothing was shown, so a missing message fails the comparison instead of reading
    // past the list.
    QString lastMessage() const {
        const auto& shown = m_stack->messages.shown;
        return shown.isEmpty() ? QString() : shown.back();
    }
};

bool isSelected(const db::OutboundHandler& h) { return h.selected; }

// Every publication of the node list, from the moment it is made.
class Publications {
public:
    // Subscribing replays the latest state. The events are drained first so that this replay has
    // arrived and is cleared, and the list begins with the next change. The callback holds this
    // object's address, so the object must stay where it was made.
    explicit Publications(const NodeListController& controller) {
        m_subscription = controller.states().subscribe([this](const NodeListState& s) { states.push_back(s); });
        drainEvents();
        states.clear();  // the replayed latest state
    }
    std::vector<NodeListState> states;

private:
    // Declared after states and therefore destroyed before it, while the vector that the callback
    // fills still exists.
    engine::Subscription m_subscription;
};

// Keeps the order of the rows, so that two publications can be compared by content and order.
Ids idsOf(const NodeRows& rows) {
    Ids ids;
    for (const auto& row : rows) ids.push_back(row->id());
    return ids;
}

TEST_F(NodeListTest, LoadNodesShowsEveryNodeAndTheViewsFollowTheDatabase) {
    const auto rows = storeNodes({"a", "b", "c"});
    runTask(m_repository->addHandlerGroup(QStringLiteral("work")));
    runTask(m_repository->insertSubscription(
        db::SubscriptionsCompanion::insert(QStringLiteral("sub"), QStringLiteral("https://example.com/s"), 0, 0)));
    ASSERT_TRUE(run(LoadNodes{}));
    EXPECT_EQ(shownNames(), (QStringList{"a", "b", "c"}));

    const auto viewNames = [this] {
        QStringList names;
        for (const auto& view : controller().state().views) names << nodeViewName(view);
        return names;
    };
    // The views come from their own watch on the database and may arrive after LoadNodes has
    // ended, hence the wait. Groups stand before subscriptions.
    EXPECT_TRUE(processEventsUntil([&] { return viewNames() == QStringList{"default", "work", "sub"}; }))
        << viewNames().join(',').toStdString();
    ASSERT_TRUE(run(AddNodeGroup{QStringLiteral("home")}));
    // "home" comes after "work", so the groups are not sorted by name, and it still goes before
    // the subscription.
    EXPECT_TRUE(processEventsUntil([&] { return viewNames() == QStringList{"default", "work", "home", "sub"}; }))
        << viewNames().join(',').toStdString();
}

TEST_F(NodeListTest, TheSortAndTheColumnsComeFromThePreferences) {
    m_stack->settings().setNodeTableSort(NodeSortSpec{Col::ping, -1});
    m_stack->settings().setSmScreenShowProtocol(true);
    m_stack->settings().setSmScreenShowSpeed(false);
    // The preferences are read when the controller is made, so they have to be stored before it is
    // made anew.
    restartController();
    EXPECT_EQ(controller().state().sort, (NodeSortSpec{Col::ping, -1}));
    // Protocol and speed were set above; ok, latency and active show the values that hold when no
    // preference is stored.
    EXPECT_EQ(controller().state().columns,
              (NodeColumnVisibility{.protocol = true, .ok = true, .latency = false, .speed = false, .active = true}));
}

TEST_F(NodeListTest, SortNodesStoresTheSortAndNoneRemovesBothKeys) {
    const auto a = storeNodeWith("a", [](auto& h) { h.ping = 300; });
    // A ping of 0 goes to the end of the ascending order: 40, 300, 0. As a plain number it would
    // come first.
    const auto b = storeNodeWith("b", [](auto& h) { h.ping = 0; });
    const auto c = storeNodeWith("c", [](auto& h) { h.ping = 40; });
    ASSERT_TRUE(run(LoadNodes{}));

    ASSERT_TRUE(run(SortNodes{NodeSortSpec{Col::ping, 1}}));
    EXPECT_EQ(shownIds(), (Ids{c.id, a.id, b.id}));
    EXPECT_EQ(m_stack->settings().nodeTableSort(), (NodeSortSpec{Col::ping, 1}));

    ASSERT_TRUE(run(SortNodes{std::nullopt}));
    EXPECT_EQ(controller().state().sort, std::nullopt);
    EXPECT_EQ(shownIds(), (Ids{a.id, b.id, c.id})) << "unsorted is the stored order again";
    // The keys have to be gone, not hold an empty value, and the controller made below has to find
    // no sort either.
    EXPECT_FALSE(m_stack->settings().contains(QStringLiteral("sortCol")));
    EXPECT_FALSE(m_stack->settings().contains(QStringLiteral("sortOrder")));
    restartController();
    EXPECT_EQ(controller().state().sort, std::nullopt);
}

TEST_F(NodeListTest, SetVisibleColumnsWritesOnlyTheGivenKeys) {
    const QStringList keys{"smScreenShowProtocol", "smScreenShowOk", "smScreenShowLatency", "smScreenShowSpeed",
                           "smScreenShowActive"};
    // Goes through the keys in a fixed order, so the result does not depend on the order of
    // writing.
    const auto storedKeys = [&] {
        QStringList stored;
        for (const auto& key : keys)
            if (m_stack->settings().contains(key)) stored << key;
        return stored;
    };
    // The members not named stay without a value, and their keys are left alone.
    ASSERT_TRUE(run(SetVisibleColumns{.speed = false}));
    EXPECT_EQ(controller().state().columns, (NodeColumnVisibility{.speed = false}));
    EXPECT_EQ(storedKeys(), QStringList{"smScreenShowSpeed"});
    EXPECT_FALSE(m_stack->settings().smScreenShowSpeed());

    ASSERT_TRUE(run(SetVisibleColumns{.protocol = true, .active = false}));
    EXPECT_EQ(controller().state().columns, (NodeColumnVisibility{.protocol = true, .speed = false, .active = false}));
    // The speed key is from the first event. The second named two other columns and neither
    // removed nor rewrote it.
    EXPECT_EQ(storedKeys(), (QStringList{"smScreenShowProtocol", "smScreenShowSpeed", "smScreenShowActive"}));
}

enum class Shown { all, defaultGroup, otherGroup, subscription };

// One row serves two tests: showsTheNewNode is for a plain AddNode and handTypedGroup for the
// event made by newNodeEvent.
struct AddNodeCase {
    const char* name;
    Shown view;
    // AddNode puts the node in "default" whatever is shown, so it comes into view with all nodes
    // or with "default".
    bool showsTheNewNode;
    const char* handTypedGroup;  // where a node typed in by hand goes from this view
};

void PrintTo(const AddNodeCase& c, std::ostream* os) { *os << c.name; }

class AddNodeByView : public NodeListTest, public ::testing::WithParamInterface<AddNodeCase> {
protected:
    // Node "in work" in group "work" and an empty subscription; the case's view is shown.
    db::OutboundHandler showCaseView() {
        auto inWork = storeNode(sampleNode(QStringLiteral("in work")));
        // The node keeps its place in "default" as well, so both groups hold it.
        makeGroup(QStringLiteral("work"), {inWork.id});
        const auto subscription = runTask(m_repository->insertSubscription(
            db::SubscriptionsCompanion::insert(QStringLiteral("sub"), QStringLiteral("https://example.com/s"), 0, 0)));
        EXPECT_TRUE(run(LoadNodes{}));
        // No value stands for the view of all nodes, which is why that case sets nothing.
        std::optional<NodeView> view;
        switch (GetParam().view) {
        case Shown::all: break;
        case Shown::defaultGroup: view = db::OutboundHandlerGroup{QStringLiteral("default")}; break;
        case Shown::otherGroup: view = db::OutboundHandlerGroup{QStringLiteral("work")}; break;
        case Shown::subscription: view = db::SubscriptionInfo(subscription); break;
        }
        EXPECT_TRUE(run(ChangeNodeView{view}));
        return inWork;
    }
};

TEST_P(AddNodeByView, ShowsTheNewNodeOnlyInAViewThatHoldsIt) {
    const auto inWork = showCaseView();
    const auto before = shownNames();

    ASSERT_TRUE(run(AddNode{sampleNode(QStringLiteral("new"))}));
    auto expected = before;
    if (GetParam().showsTheNewNode) expected << QStringLiteral("new");
    EXPECT_EQ(shownNames(), expected);
    const auto stored = storedNodes();
    // Asserted before stored[1] is read. The new node was stored last and is the second row.
    ASSERT_EQ(stored.size(), 2);
    // The same in all four views: the shown view has no say in where AddNode puts the node.
    EXPECT_EQ(groupIds(QStringLiteral("default")), (Ids{inWork.id, stored[1].id}));
}

// The add dialog's node joins the node group on screen, so it lands in view. A subscription
// cannot hold it: there it goes to "default", which is shown in the subscription's place.
TEST_P(AddNodeByView, ANodeTypedInByHandJoinsTheShownGroupAndStaysInView) {
    showCaseView();
    // A copy from before the event, as the event may change the view it is compared with.
    const std::optional<NodeView> shown = controller().state().view;
    const auto before = shownNames();

    ASSERT_TRUE(run(newNodeEvent(shown, sampleNode(QStringLiteral("new")))));
    const bool fromSubscription = GetParam().view == Shown::subscription;
    const std::optional<NodeView> expectedView =
        fromSubscription ? std::optional<NodeView>(db::OutboundHandlerGroup{QStringLiteral("default")}) : shown;
    EXPECT_TRUE(controller().state().view == expectedView) << "the shown view changed or stayed wrongly";
    // The subscription showed no rows. After the switch to "default" the older node is shown too,
    // so the list is "in work" and then "new"; in the other views the new node just follows what
    // was there.
    auto expected = fromSubscription ? QStringList{QStringLiteral("in work")} : before;
    expected << QStringLiteral("new");
    EXPECT_EQ(shownNames(), expected);
    const auto stored = storedNodes();
    ASSERT_EQ(stored.size(), 2);
    const QString group = QString::fromLatin1(GetParam().handTypedGroup);
    const auto holds = [&](const QString& name) {
        const Ids ids = groupIds(name);
        return std::find(ids.begin(), ids.end(), stored[1].id) != ids.end();
    };
    EXPECT_TRUE(holds(group)) << group.toStdString();
    const QString other = group == QStringLiteral("work") ? QStringLiteral("default") : QStringLiteral("work");
    EXPECT_FALSE(holds(other)) << "in one group only";
}

// A view chosen while the node is being stored stays: the switch to "default" is not forced on it.
TEST_F(NodeListTest, ANodeTypedInOverASubscriptionLeavesAViewChosenMeanwhile) {
    auto old = storeNode(sampleNode(QStringLiteral("old")));
    makeGroup(QStringLiteral("work"), {old.id});
    const auto subscription = runTask(m_repository->insertSubscription(
        db::SubscriptionsCompanion::insert(QStringLiteral("sub"), QStringLiteral("https://example.com/s"), 0, 0)));
    ASSERT_TRUE(run(LoadNodes{}));
    const std::optional<NodeView> shown = db::SubscriptionInfo(subscription);
    ASSERT_TRUE(run(ChangeNodeView{shown}));

    // Added without waiting, so the view change below is made while the node is still being
    // stored.
    controller().add(newNodeEvent(shown, sampleNode(QStringLiteral("new"))));
    ASSERT_TRUE(run(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("work")}}));
    // An event that was only added gives no answer to wait for, so the second stored row is the
    // sign that the write is done.
    ASSERT_TRUE(processEventsUntil([&] { return storedNodes().size() == 2; }));
    // Lets the steps after the write run. A switch to "default" would happen here and be seen
    // below.
    drainEvents();
    EXPECT_TRUE(controller().state().view == std::optional<NodeView>(db::OutboundHandlerGroup{QStringLiteral("work")}));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("old")});
}

// "other_group" is the row where the two ways of adding part: AddNode goes to "default" and out of
// sight, a node typed in by hand goes to "work" and stays in view.
INSTANTIATE_TEST_SUITE_P(Views, AddNodeByView,
                         ::testing::Values(AddNodeCase{"all", Shown::all, true, "default"},
                                           AddNodeCase{"default_group", Shown::defaultGroup, true, "default"},
                                           AddNodeCase{"other_group", Shown::otherGroup, false, "work"},
                                           AddNodeCase{"subscription", Shown::subscription, false, "default"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeListTest, AddNodesStoresTheGroupAndShowsTheNodes) {
    showNodes({"old"});
    // The group does not exist before; the event makes it along with the nodes.
    ASSERT_TRUE(run(AddNodes{{sampleNode(QStringLiteral("x")), sampleNode(QStringLiteral("y"))},
                             QStringLiteral("imported")}));
    EXPECT_EQ(shownNames(), (QStringList{"old", "x", "y"}));
    EXPECT_EQ(groupIds(QStringLiteral("imported")).size(), 2u);

    // An empty list succeeds but leaves no trace, so no empty group is made.
    ASSERT_TRUE(run(AddNodes{{}, QStringLiteral("empty")}));
    EXPECT_EQ(queryInt(QStringLiteral("SELECT count(*) FROM outbound_handler_groups WHERE name = 'empty'")), 0);
}

TEST_F(NodeListTest, UpdateNodeReplacesTheShownAndTheStoredNode) {
    const auto rows = showNodes({"a", "b"});
    // A copy with the same id, which is how the update finds both the stored row and the shown
    // one.
    auto edited = rows[0];
    edited.config.mutable_outbound()->set_tag("renamed");
    edited.ping = 99;
    ASSERT_TRUE(run(UpdateNode{edited}));
    EXPECT_EQ(shownNames(), (QStringList{"renamed", "b"}));
    const auto stored = storedNode(edited.id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(db::rowHandlerTag(*stored), QStringLiteral("renamed"));
    EXPECT_EQ(stored->ping, 99);
}

TEST_F(NodeListTest, ReloadNodeTakesTheStoredRowOfAShownNodeOnly) {
    const auto rows = showNodes({"a", "b"});
    ASSERT_TRUE(run(ToggleNodeChecked{shownRow(rows[0].id)}));
    // Written past the controller, so the list does not know the new ping until it is told to read
    // the row again.
    execSql(QStringLiteral("UPDATE outbound_handlers SET ping = 77 WHERE id = %1").arg(rows[0].id));
    controller().reloadNode(rows[0].id);  // as the core controller calls it
    ASSERT_TRUE(processEventsUntil([&] { return shownRow(rows[0].id)->handler.ping == 77; }));
    EXPECT_TRUE(controller().state().checked.contains(rows[0].id)) << "the check mark stays";

    const auto hidden = storeNode(sampleNode(QStringLiteral("not shown")));
    // The node is in the database but not in the table. The event succeeds and must not add a row.
    ASSERT_TRUE(run(ReloadNode{hidden.id}));
    EXPECT_EQ(shownNames(), (QStringList{"a", "b"}));
}

TEST_F(NodeListTest, DeleteNodesLeavesTheTableInOnePublication) {
    // Without an interval between publications nothing is merged by time, so a table that shrank
    // row by row would show as several publications.
    restartController(std::chrono::milliseconds(0));  // every change published
    const auto rows = showNodes({"a", "b", "c", "d"});
    Publications published(controller());
    ASSERT_TRUE(run(DeleteNodes{{rows[0].id, rows[1].id, rows[2].id}}));
    drainEvents();
    // Three rows leave and listeners see one state with the fourth row left, without steps
    // between.
    ASSERT_EQ(published.states.size(), 1u);
    EXPECT_EQ(idsOf(published.states[0].rows), (Ids{rows[3].id}));
    EXPECT_EQ(storedNodes().size(), 1);
}

TEST_F(NodeListTest, AFailedDeleteShowsTheNodesAgainAndSaysSo) {
    const auto rows = showNodes({"a", "b"});
    // The database itself refuses the delete, so the real way of failing is taken: the event ends
    // false and both nodes must still be shown.
    execSql(QStringLiteral("CREATE TRIGGER refuse_deletes BEFORE DELETE ON outbound_handlers "
                           "BEGIN SELECT RAISE(ABORT, 'deletes refused'); END"));
    engine::testing::CapturedLog log;
    EXPECT_FALSE(run(DeleteNodes{{rows[0].id}}));
    EXPECT_EQ(shownNames(), (QStringList{"a", "b"}));
    // The database's own words are only the details line.
    EXPECT_EQ(lastMessage(), QStringLiteral("Failed to delete nodes: Something went wrong. Try again; if it keeps failing, "
                                            "look at the logs.\nDetails: deletes refused"));
    EXPECT_EQ(m_stack->messages.durations.back(), std::chrono::milliseconds(4000));
    EXPECT_TRUE(log.contains("DeleteNodes error")) << log.text();
}

TEST_F(NodeListTest, DeleteUnusableNodesDeletesOnlyTheShownNodesKnownToFail) {
    Ids inView;
    // Only negative values count as known to fail: -1 and -2 go, while 0 stays with 1 and 2. In
    // inView they are the entries 3 and 4.
    for (const std::int64_t ok : {1, 2, 0, -1, -2})
        inView.push_back(storeNodeWith(QStringLiteral("ok %1").arg(ok), [ok](auto& h) { h.ok = ok; }).id);
    // It fails as well but is not in the group shown, so it shows that the delete is limited to
    // the view.
    const auto outside = storeNodeWith("outside", [](auto& h) { h.ok = -1; });
    makeGroup(QStringLiteral("work"), inView);
    ASSERT_TRUE(run(LoadNodes{}));
    ASSERT_TRUE(run(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("work")}}));

    ASSERT_TRUE(run(DeleteUnusableNodes{}));
    EXPECT_EQ(shownNames(), (QStringList{"ok 1", "ok 2", "ok 0"}));
    // Six were stored and two deleted; the four left are three in the group and the one outside.
    EXPECT_EQ(storedNodes().size(), 4);
    EXPECT_FALSE(storedNode(inView[3]).has_value());
    EXPECT_FALSE(storedNode(inView[4]).has_value());
    EXPECT_TRUE(storedNode(outside.id).has_value());
    EXPECT_EQ(m_stack->messages.shown, QStringList{QStringLiteral("Deleted 2 unusable nodes")});
    // Again, with none left: it says so, in the language shown.
    m_stack->messages.language = settings::Language::zh;
    // Nothing to delete is no failure: the event succeeds and just gives another message.
    ASSERT_TRUE(run(DeleteUnusableNodes{}));
    EXPECT_EQ(m_stack->messages.shown.back(), QStringLiteral("没有不可用的节点"));
}

TEST_F(NodeListTest, DeletingTheShownGroupShowsAllNodes) {
    const auto rows = storeNodes({"a", "b"});
    makeGroup(QStringLiteral("work"), {rows[0].id});
    makeGroup(QStringLiteral("home"), {rows[1].id});
    ASSERT_TRUE(run(LoadNodes{}));
    ASSERT_TRUE(run(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("work")}}));

    // Deleting a group that is not shown must leave the view as it is.
    ASSERT_TRUE(run(DeleteNodeGroup{{QStringLiteral("home")}}));
    EXPECT_EQ(nodeViewName(*controller().state().view), QStringLiteral("work"));
    ASSERT_TRUE(run(DeleteNodeGroup{{QStringLiteral("work")}}));
    // The view goes back to all nodes, since the group it named is gone. The group's node stays,
    // for deleting a group removes its links and not the nodes.
    EXPECT_EQ(controller().state().view, std::nullopt);
    EXPECT_EQ(shownNames(), (QStringList{"a", "b"}));
}

TEST_F(NodeListTest, DeletingTheShownSubscriptionShowsAllNodes) {
    const auto subscription = runTask(m_repository->insertSubscription(
        db::SubscriptionsCompanion::insert(QStringLiteral("sub"), QStringLiteral("https://example.com/s"), 0, 0)));
    storeNode(sampleNode(QStringLiteral("mine")));
    // Belongs to the subscription by its subId, unlike "mine", which has to outlive the delete.
    storeNodeWith("subscribed", [&](auto& h) { h.subId = subscription.id; });
    ASSERT_TRUE(run(LoadNodes{}));
    ASSERT_TRUE(run(ChangeNodeView{db::SubscriptionInfo(subscription)}));
    EXPECT_EQ(shownNames(), QStringList{"subscribed"});

    ASSERT_TRUE(run(DeleteSubscriptionNodes{db::SubscriptionInfo(subscription)}));
    EXPECT_EQ(controller().state().view, std::nullopt);
    EXPECT_EQ(shownNames(), QStringList{"mine"});
}

TEST_F(NodeListTest, AFailedSubscriptionDeleteNamesTheSubscription) {
    const auto subscription = runTask(m_repository->insertSubscription(
        db::SubscriptionsCompanion::insert(QStringLiteral("Work VPN"), QStringLiteral("https://example.com/s"), 0, 0)));
    ASSERT_TRUE(run(LoadNodes{}));
    // Refuses the delete of the subscription's own row, so the failure comes from that table and
    // not from the nodes.
    execSql(QStringLiteral("CREATE TRIGGER refuse_deletes BEFORE DELETE ON subscriptions "
                           "BEGIN SELECT RAISE(ABORT, 'deletes refused'); END"));
    EXPECT_FALSE(run(DeleteSubscriptionNodes{db::SubscriptionInfo(subscription)}));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Failed to delete the subscription \"Work VPN\": "))) << lastMessage().toStdString();
}

TEST_F(NodeListTest, AddToGroupLinksTheCheckedNodesNotInItYetAndSaysHowMany) {
    const auto rows = showNodes({"a", "b", "c", "d"});
    makeGroup(QStringLiteral("work"), {rows[0].id});
    ASSERT_TRUE(run(SetMultiSelectMode{true}));
    for (int i : {0, 1, 2}) ASSERT_TRUE(run(ToggleNodeChecked{shownRow(rows[i].id)}));

    // Three nodes are checked and "a" is in the group already, so two are linked and one is
    // counted as there before.
    ASSERT_TRUE(run(AddCheckedNodesToGroup{QStringLiteral("work")}));
    EXPECT_EQ(groupIds(QStringLiteral("work")), (Ids{rows[0].id, rows[1].id, rows[2].id}));
    EXPECT_EQ(lastMessage(), QStringLiteral("Added 2 nodes to work, 1 was already in it"));

    m_stack->messages.language = settings::Language::zh;
    // The check marks outlast the first event. All three nodes have been in "default" since they
    // were stored, which gives 0 added and 3 already there.
    ASSERT_TRUE(run(AddCheckedNodesToGroup{QStringLiteral("default")}));
    EXPECT_EQ(lastMessage(), QStringLiteral("已添加0个节点至默认，3个节点已在其中"));
}

TEST_F(NodeListTest, AFailedEventIsLoggedAndShownAndEndsTheEventOnly) {
    engine::testing::CapturedLog log;
    ASSERT_TRUE(run(AddNodeGroup{QStringLiteral("work")}));
    // The second group of the same name breaks the unique constraint. The message begins with
    // advice, and the database's words follow as details.
    EXPECT_FALSE(run(AddNodeGroup{QStringLiteral("work")}));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Failed to add the group: Something of that name exists already. "
                                                        "Choose another name and try again.\nDetails: UNIQUE constraint failed: ")))
        << lastMessage().toStdString();
    EXPECT_TRUE(log.contains("AddNodeGroup error")) << log.text();
    // The failure ended that event and nothing else: the next one is taken and succeeds.
    EXPECT_TRUE(run(AddNodeGroup{QStringLiteral("home")}));
}

using Mode = settings::ProxySelectorManualNodeSelectionMode;

// The numbers are positions among three nodes, turned into ids when the nodes are stored. An empty
// selectedAfter means that no node is left selected.
struct SelectCase {
    const char* name;
    Mode mode;
    std::vector<int> selectedBefore;  // indices of the three nodes
    int tapped;
    bool wanted;
    std::vector<int> selectedAfter;
    bool saysNoneSelected;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class SelectNodeRules : public NodeListTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectNodeRules, LeaveTheTableAndTheDatabaseAlike) {
    const auto& c = GetParam();
    // Set before the node is chosen, as the mode decides whether the other nodes are cleared.
    m_stack->settings().setProxySelectorManualMode(c.mode);
    Ids ids;
    for (int i = 0; i < 3; ++i) {
        const bool selected = std::find(c.selectedBefore.begin(), c.selectedBefore.end(), i) != c.selectedBefore.end();
        ids.push_back(storeNodeWith(QStringLiteral("n%1").arg(i), [&](auto& h) { h.selected = selected; }).id);
    }
    ASSERT_TRUE(run(LoadNodes{}));

    ASSERT_TRUE(run(SelectNode{shownRow(ids[static_cast<std::size_t>(c.tapped)]), c.wanted}));
    std::set<std::int64_t> expected;
    for (int i : c.selectedAfter) expected.insert(ids[static_cast<std::size_t>(i)]);
    // The table and the database are compared with the same set, so a change made on one side
    // alone fails.
    EXPECT_EQ(shownWhere(isSelected), expected);
    EXPECT_EQ(storedSelected(), expected);
    EXPECT_EQ(m_stack->messages.shown.contains(QStringLiteral("No selected node")), c.saysNoneSelected);
}

// In single mode choosing clears all others, but unchoosing touches just its own node: with 0 and
// 2 selected, unchoosing 0 leaves 2. The message appears where nothing is left selected.
INSTANTIATE_TEST_SUITE_P(
    Modes, SelectNodeRules,
    ::testing::Values(SelectCase{"single_choose_another", Mode::single, {0}, 1, true, {1}, false},
                      SelectCase{"single_choose_clears_every_other", Mode::single, {0, 2}, 1, true, {1}, false},
                      SelectCase{"single_unchoose_the_only", Mode::single, {0}, 0, false, {}, true},
                      SelectCase{"single_unchoose_leaves_others", Mode::single, {0, 2}, 0, false, {2}, false},
                      SelectCase{"multiple_choose_adds", Mode::multiple, {0}, 1, true, {0, 1}, false},
                      SelectCase{"multiple_unchoose_one", Mode::multiple, {0, 1}, 0, false, {1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeListTest, KeepSingleSelectionKeepsTheFirstSelectedNode) {
    Ids ids;
    for (const char* name : {"a", "b", "c"}) ids.push_back(storeNodeWith(name, [](auto& h) { h.selected = true; }).id);
    ASSERT_TRUE(run(LoadNodes{}));
    ASSERT_TRUE(run(KeepSingleSelection{}));
    // All three were selected; the first in stored order stays and the other two are cleared, in
    // the database as well as in the table.
    EXPECT_EQ(storedSelected(), std::set<std::int64_t>{ids[0]});
    EXPECT_EQ(shownWhere(isSelected), std::set<std::int64_t>{ids[0]});
}

TEST_F(NodeListTest, CheckMarksFollowTheMultiSelectMode) {
    const auto rows = showNodes({"a", "b", "c"});
    // Works outside the multi-select mode too, which gives the marks that leaving and entering are
    // tested with.
    ASSERT_TRUE(run(CheckAllNodes{}));
    EXPECT_EQ(shownChecked().size(), 3u);
    ASSERT_TRUE(run(SetMultiSelectMode{false}));
    EXPECT_EQ(shownChecked().size(), 3u) << "leaving keeps the marks";
    ASSERT_TRUE(run(SetMultiSelectMode{true}));
    EXPECT_TRUE(controller().state().multiSelect);
    EXPECT_TRUE(shownChecked().empty()) << "entering starts without marks";

    ASSERT_TRUE(run(ToggleNodeChecked{shownRow(rows[1].id)}));
    EXPECT_EQ(shownChecked(), std::set<std::int64_t>{rows[1].id});
    // All nodes are shown already, so this changes no view and serves as a plain reload.
    ASSERT_TRUE(run(ChangeNodeView{std::nullopt}));
    EXPECT_EQ(shownChecked(), std::set<std::int64_t>{rows[1].id}) << "a reload keeps the marks";
    ASSERT_TRUE(run(ToggleNodeChecked{shownRow(rows[1].id)}));
    EXPECT_TRUE(shownChecked().empty());
    // A row made here and not taken from the table: the event succeeds and marks nothing that is
    // shown.
    ASSERT_TRUE(run(ToggleNodeChecked{makeNodeRow(sampleNode(QStringLiteral("not shown")))}));
    EXPECT_TRUE(shownChecked().empty());
}

TEST_F(NodeListTest, CheckMarksLeaveWithTheirRows) {
    const auto rows = showNodes({"a", "b", "c"});
    makeGroup(QStringLiteral("work"), {rows[0].id});
    ASSERT_TRUE(run(CheckAllNodes{}));
    // "b" and "c" leave the table and lose their marks; "a" is in the group and keeps its own.
    ASSERT_TRUE(run(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("work")}}));
    ASSERT_TRUE(run(ChangeNodeView{std::nullopt}));
    EXPECT_EQ(shownChecked(), std::set<std::int64_t>{rows[0].id}) << "rows once hidden come back unmarked";

    ASSERT_TRUE(run(CheckAllNodes{}));
    ASSERT_TRUE(run(DeleteNodes{{rows[0].id, rows[1].id}}));
    // Reads the marks themselves and not shownChecked, which skips rows that are gone and would
    // hide a mark left behind by a delete.
    EXPECT_EQ(std::set<std::int64_t>(controller().state().checked.begin(), controller().state().checked.end()),
              std::set<std::int64_t>{rows[2].id});
}

// A drag that starts on a row; y is measured from that row's top, so it can be negative or reach
// past the row's own height.
struct DragCase {
    int row;
    double y;
    std::vector<int> checked;
};

TEST_F(NodeListTest, DragCheckMarksTheRowsThePointerPassedCutAtTheEnd) {
    const auto rows = showNodes({"a", "b", "c", "d", "e"});
    // A row is 50 high: y 50 still marks one row and 51 marks two. From row 3, y 120 reaches over
    // three rows, 3 to 5, but the table ends at 4. With y at or below 0 nothing is marked.
    for (const auto& c : {DragCase{3, 120, {3, 4}}, DragCase{0, 1, {0}}, DragCase{0, 50, {0}},
                          DragCase{0, 51, {0, 1}}, DragCase{1, 0, {}}, DragCase{1, -20, {}}}) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " y " << c.y);
        // Clears the marks of the case before, since a drag adds to what is marked.
        ASSERT_TRUE(run(CheckAllNodes{false}));
        // Moves closer together than 100 ms are dropped, so the clock has to go on before each
        // case.
        m_fakeClock.advance(std::chrono::milliseconds(100));
        controller().add(DragCheckNodes{shownRow(rows[c.row].id), QPointF(10, c.y)});
        std::set<std::int64_t> expected;
        for (int i : c.checked) expected.insert(rows[i].id);
        // Read right after add without running events: a drag move takes effect within the call.
        EXPECT_EQ(shownChecked(), expected);
    }
}

// The move at 99 ms is dropped and not kept for later, so row 1 stays unmarked at the end. It does
// not restart the time either: at 100 ms after the first move the next one is taken.
TEST_F(NodeListTest, DragCheckTakesOneMoveIn100Ms) {
    const auto rows = showNodes({"a", "b", "c"});
    controller().add(DragCheckNodes{shownRow(rows[0].id), QPointF(10, 10)});
    m_fakeClock.advance(std::chrono::milliseconds(99));
    controller().add(DragCheckNodes{shownRow(rows[1].id), QPointF(10, 10)});
    EXPECT_EQ(shownChecked(), std::set<std::int64_t>{rows[0].id});
    m_fakeClock.advance(std::chrono::milliseconds(1));
    controller().add(DragCheckNodes{shownRow(rows[2].id), QPointF(10, 10)});
    EXPECT_EQ(shownChecked(), (std::set<std::int64_t>{rows[0].id, rows[2].id}));
}

TEST_F(NodeListTest, AReloadOvertakenByAViewChangeShowsNothing) {
    // With merging by time the rows of the overtaken read could be shown and replaced before a
    // listener saw them.
    restartController(std::chrono::milliseconds(0));  // every change published
    const auto rows = storeNodes({"w1", "w2", "h1", "other"});
    makeGroup(QStringLiteral("work"), {rows[0].id, rows[1].id});
    makeGroup(QStringLiteral("home"), {rows[2].id});
    ASSERT_TRUE(run(LoadNodes{}));
    Publications published(controller());

    // Both reads are on their way before either lands.
    controller().add(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("work")}});
    controller().add(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("home")}});
    // The first read is not cancelled by this wait, so the events are drained afterwards to let a
    // late answer do its harm before the states are looked at.
    ASSERT_TRUE(processEventsUntil([&] { return shownIds() == Ids{rows[2].id}; }));
    drainEvents();
    for (const auto& state : published.states)
        EXPECT_NE(idsOf(state.rows), (Ids{rows[0].id, rows[1].id})) << "the work group's rows were shown";
    EXPECT_EQ(nodeViewName(*controller().state().view), QStringLiteral("home"));
}

TEST_F(NodeListTest, AReloadStillBeingReadWhenTheListGoesTouchesNothingOfIt) {
    // Detached work, such as the country lookup after an import of many nodes, reads the shown
    // rows again at its end; on a busy machine that read can outlast the list.
    showNodes({"a", "b"});
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Blocks the database worker, so the read started below cannot be answered before the list is
    // destroyed.
    auto held = m_stack->database().run([released](db::Connection&) { released.wait(); });
    controller().add(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("default")}});
    m_controller.reset();
    release.set_value();
    runTask(std::move(held));
    drainEvents();  // the reload's rows land here, after the list
    // A new list on the same database has to work as usual after the abandoned read.
    restartController();
    EXPECT_TRUE(run(LoadNodes{}));
    EXPECT_EQ(shownNames(), (QStringList{"a", "b"}));
}

TEST_F(NodeListTest, ABurstOfChangesReachesListenersAsFewPublicationsEndingWithTheLast) {
    const auto rows = showNodes({"a", "b", "c"});
    m_fakeClock.advance(std::chrono::milliseconds(100));  // quiet since the load
    Publications published(controller());

    // 101 is odd, so the row ends checked. If the last change were lost, the final publication
    // would show the opposite.
    for (int i = 0; i < 101; ++i) controller().add(ToggleNodeChecked{shownRow(rows[1].id)});
    drainEvents();
    EXPECT_EQ(published.states.size(), 1u) << "the first change goes out at once";
    // The other 100 changes were held back and go out together as one state when the interval
    // ends.
    m_fakeClock.advance(std::chrono::milliseconds(50));
    drainEvents();
    ASSERT_EQ(published.states.size(), 2u);
    EXPECT_TRUE(published.states.back().checked.contains(rows[1].id));
    // The last publication has to match the controller's own state, so listeners do not end up
    // with older rows.
    EXPECT_EQ(published.states.back().rows, controller().state().rows);

    m_fakeClock.advance(std::chrono::milliseconds(200));
    controller().add(ToggleNodeChecked{shownRow(rows[0].id)});
    drainEvents();
    EXPECT_EQ(published.states.size(), 3u) << "after a quiet time a change goes out at once";
}

TEST_F(NodeListTest, LoadNodesPublishesTheRowsBeforeTheViews) {
    storeNodes({"a", "b", "c"});
    runTask(m_repository->addHandlerGroup(QStringLiteral("work")));
    // Passes one whole interval, so the first change of the load may go out at once and is not
    // held back by an earlier publication.
    m_fakeClock.advance(StatePublisher::kDefaultInterval);  // quiet since the list was made
    Publications published(controller());

    ASSERT_TRUE(run(LoadNodes{}));
    drainEvents();
    // A publication of the views just before would hold the rows back for an interval.
    ASSERT_FALSE(published.states.empty());
    EXPECT_EQ(published.states.front().rows.size(), 3);
    // The two views are "default" and "work"; they follow once the rows are out.
    EXPECT_TRUE(processEventsUntil([this] { return controller().state().views.size() == 2; }))
        << "the views still follow the database";
}

TEST_F(NodeListTest, TheRowsTheCoreUsesComeFirst) {
    const auto rows = showNodes({"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"});
    // The core names a node by its id as text, and the message below says "7". This makes sure
    // that n7 really has that id.
    ASSERT_EQ(rows[6].id, 7);
    connectCore();
    x::clientgrpc::CommunicateMessage message;
    message.mutable_handlerbeingused()->set_tag4("7");
    // Begins with digits but is no number as a whole. It has to give 0, which means no node, and
    // not 12.
    message.mutable_handlerbeingused()->set_tag6("12abc");
    m_stack->devcore().pushCommunicate(message);
    ASSERT_TRUE(processEventsUntil([this] { return controller().state().inUseTag4Id == 7; }));
    EXPECT_EQ(controller().state().inUseTag6Id, 0);
    // The node in use moves to the front and the others keep their order behind it.
    EXPECT_EQ(shownNames(), (QStringList{"n7", "n1", "n2", "n3", "n4", "n5", "n6", "n8"}));
}

TEST_F(NodeListTest, AnUpdaterNoticeShowsTheNodesStoredMeanwhile) {
    showNodes({"a"});
    storeNode(sampleNode(QStringLiteral("from a subscription")));  // as the core writes them
    // The stored node alone changes nothing on screen; this notice is what makes the list read its
    // rows again.
    m_stack->subscriptions.announceUpdate();
    EXPECT_TRUE(processEventsUntil([this] { return shownNames() == QStringList{"a", "from a subscription"}; }))
        << shownNames().join(',').toStdString();
}

TEST_F(NodeListTest, ANodeTheCoreChangedIsReadAgain) {
    const auto rows = showNodes({"a", "b"});
    connectCore();
    // Changed past the controller, so the shown row still has the old value until the core's
    // message names its id.
    execSql(QStringLiteral("UPDATE outbound_handlers SET ok = -1 WHERE id = %1").arg(rows[1].id));
    x::clientgrpc::CommunicateMessage message;
    message.mutable_handlerupdated()->set_id(static_cast<std::uint32_t>(rows[1].id));
    m_stack->devcore().pushCommunicate(message);
    EXPECT_TRUE(processEventsUntil([&] { return shownRow(rows[1].id)->handler.ok == -1; }));
}

} // namespace
} // namespace nodes::testing
