/*
 * Destroys the node list while one of its events waits for the database, then checks the event's
 * answer, the messages and what was stored. WorkerHold blocks the database worker, which fixes the
 * moment; runWhileTheListGoes chains such holds to choose the wait at which the list goes. The
 * table of GoneCase rows supplies the event, the number of waits to let through and a check of the
 * writes. An event is prepared while the list is alive; afterwards m_controller is empty, so the
 * checks read the database and the messages and no shown state.
 */
#include "NodesFixture.h"

#include "CapturedLog.h"
#include "HandlerRows.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include "AppDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

// Events still waiting for the database or the core when the node list goes (at quit): each
// wakes to find the list gone and touches nothing of it. Under AddressSanitizer any touch is a
// use after free; in other builds the event's answer and the messages show most of them.

namespace nodes::testing {
namespace {

using engine::testing::drainEvents;
using engine::testing::runTask;

// Keeps the database worker busy from when it reaches this until let go: requests sent
// meanwhile wait behind it.
class WorkerHold {
public:
    // The closure takes copies of the shared promise and the shared future, so what runs on the
    // worker does not reach into this object.
    explicit WorkerHold(db::AppDatabase& database)
        : m_held(database.run([reached = m_reached, released = m_released](db::Connection&) {
              // Reported before the wait begins, so that waitUntilReached returns while the worker
              // is still blocked.
              reached->set_value();
              released.wait();
          })) {}
    // Lets go on any way out of the scope, a failed assertion included; otherwise the worker would
    // stay blocked and later requests would hang.
    ~WorkerHold() { letGo(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    // Blocks the calling thread and runs no events meanwhile. A hold queued ahead of this one must
    // have been let go first, or the wait does not end.
    void waitUntilReached() { m_reachedOnce.wait(); }
    // May be called again: the first call empties m_held and later ones return at once. Without
    // that the destructor would set the promise a second time, which throws.
    void letGo() {
        if (!m_held) return;
        m_release.set_value();
        // Waits until the closure has left the worker, so the hold is over when this returns.
        runTask(std::move(*m_held));
        m_held.reset();
    }

private:
    // Shared, because a promise cannot be copied into the closure.
    std::shared_ptr<std::promise<void>> m_reached = std::make_shared<std::promise<void>>();
    std::future<void> m_reachedOnce = m_reached->get_future();
    std::promise<void> m_release;
    // A shared future can be copied into the closure, where a plain future could only be moved.
    std::shared_future<void> m_released = m_release.get_future().share();
    // Declared last on purpose: members are initialised in this order, and the constructor's
    // closure copies m_reached and m_released. Empty once let go.
    std::optional<QCoro::Task<>> m_held;
};

class ListGoneTest : public NodesFixture {
public:
    // For the table's cases, which are not members.
    using NodesFixture::m_repository;
    using NodesFixture::m_stack;
    using NodesFixture::run;
    using NodesFixture::storedNodes;
    using NodesFixture::storeNode;
    using NodesFixture::storeNodes;

    // Returns the rows as stored, so that a case has their ids for its event.
    QList<db::OutboundHandler> showNodes(const QStringList& names) {
        auto rows = storeNodes(names);
        EXPECT_TRUE(run(LoadNodes{}));
        return rows;
    }
    // The changes are made before the row is stored, so the list first sees the node with them.
    db::OutboundHandler storeNodeWith(const QString& name, const std::function<void(db::OutboundHandler&)>& fill) {
        auto row = sampleNode(name);
        fill(row);
        return storeNode(std::move(row));
    }
    qsizetype groupSize(const QString& name) { return runTask(m_repository->getGroupHandlers(name)).size(); }
    // Counts the group's own row, so an empty group gives 1 and a deleted one 0, which groupSize
    // could not tell apart.
    std::int64_t groupCount(const QString& name) {
        return queryInt(QStringLiteral("SELECT count(*) FROM outbound_handler_groups WHERE name = '%1'").arg(name));
    }
    NodeRowPtr shown(std::int64_t id) const { return shownRow(id); }

    // Starts the event while the database worker is busy, so that its first read or write waits.
    // Lets passedWaits of its database waits through one at a time, then ends the list while the
    // next wait is pending; lets the worker go and runs the event to its end. Answers the event's
    // result.
    bool runWhileTheListGoes(NodeListEvent event, int passedWaits = 0) {
        // Taken before the event starts, so that the event's first request is queued behind it and
        // cannot be answered early.
        auto hold = std::make_unique<WorkerHold>(m_stack->database());
        auto running = m_controller->run(std::move(event));
        // With passedWaits 1 and an AddNodes event: the first hold is let go, the write is done,
        // and the worker stops at the second hold. The event takes the answer and queues its
        // reload behind that hold, where the list then goes.
        for (int i = 0; i < passedWaits; ++i) {
            // Queued before the current hold is let go. The other way round the worker could run
            // on and answer the event's next request too.
            auto next = std::make_unique<WorkerHold>(m_stack->database());  // behind the event's request
            hold->letGo();
            next->waitUntilReached();  // the event's request is answered
            drainEvents();             // the event takes the answer and sends its next request
            hold = std::move(next);
        }
        // Taken at the last moment, so messages shown while the list was alive are not counted
        // against the event.
        m_messagesBefore = m_stack->messages.shown.size();
        // The task is kept in this function, so the event can still be run to its end after its
        // list is destroyed.
        m_controller.reset();
        hold->letGo();
        const bool ended = runTask(std::move(running));
        // Runs whatever the event's end still left in the queue, so that a late touch or message
        // falls within the test.
        drainEvents();
        return ended;
    }
    qsizetype messagesSinceTheListWent() const { return m_stack->messages.shown.size() - m_messagesBefore; }

private:
    qsizetype m_messagesBefore = 0;
};

// Rows with the same prepare function differ in passedWaits: 0 ends the list at the first wait, 1
// at the second, 2 at the third.
struct GoneCase {
    const char* name;
    // Stores and shows what the event needs; answers the event.
    std::function<NodeListEvent(ListGoneTest&)> prepare;
    // What the database holds after the writes the event had sent, where it sent one.
    std::function<void(ListGoneTest&)> landed = nullptr;
    // The event's database waits that end before the list goes.
    int passedWaits = 0;
};

// Without this GoogleTest would print the struct as raw bytes.
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes in through the interface class, because TestWithParam would bring a second
// test base besides the fixture's.
class AnEventWhoseListGoes : public ListGoneTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(AnEventWhoseListGoes, EndsAtItsWaitAndTouchesNothingOfTheList) {
    const NodeListEvent event = GetParam().prepare(*this);
    // False is the answer of an event that did not get to its end, even where its write had been
    // sent and succeeds.
    EXPECT_FALSE(runWhileTheListGoes(event, GetParam().passedWaits)) << "the list went before the event's end";
    EXPECT_EQ(messagesSinceTheListWent(), 0) << m_stack->messages.shown.join(QStringLiteral(" | ")).toStdString();
    // A request already sent to the worker is still carried out after the list has gone, so its
    // effect has to be in the database.
    if (GetParam().landed) GetParam().landed(*this);
}

using GoneList = ListGoneTest;

// Events with more than one wait, each a row per wait the list goes at.
NodeListEvent addTwoNodes(GoneList& t) {
    t.showNodes({"a"});
    return AddNodes{{sampleNode(QStringLiteral("x"))}, QStringLiteral("imported")};
}
// Just "x" went into this group; "a" was stored before and is not in it.
void twoNodesAdded(GoneList& t) { EXPECT_EQ(t.groupSize(QStringLiteral("imported")), 1); }
// The new group is empty and shown, while the node is stored for another group. The event still
// reloads after its write, which gives the second wait used below.
NodeListEvent addNodeOutsideTheShownGroup(GoneList& t) {
    t.showNodes({"a"});
    EXPECT_TRUE(t.run(AddNodeGroup{QStringLiteral("work")}));
    EXPECT_TRUE(t.run(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("work")}}));
    return AddNode{sampleNode(QStringLiteral("new"))};
}
// The group has to be the shown one: then the event reads the rows again after the delete, and the
// list can go at that read.
NodeListEvent deleteTheShownGroup(GoneList& t) {
    t.showNodes({"a"});
    EXPECT_TRUE(t.run(AddNodeGroup{QStringLiteral("work")}));
    EXPECT_TRUE(t.run(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("work")}}));
    return DeleteNodeGroup{{QStringLiteral("work")}};
}
void groupDeleted(GoneList& t) { EXPECT_EQ(t.groupCount(QStringLiteral("work")), 0); }
// The mode is set before the event starts. "a" is selected in the database and "b" is the one
// chosen, so the event has to clear one row and set the other.
NodeListEvent selectAnotherInSingleMode(GoneList& t) {
    t.m_stack->settings().setProxySelectorManualMode(settings::ProxySelectorManualNodeSelectionMode::single);
    t.storeNodeWith("a", [](auto& h) { h.selected = true; });
    const auto b = t.storeNode(sampleNode(QStringLiteral("b")));
    EXPECT_TRUE(t.run(LoadNodes{}));
    return SelectNode{t.shown(b.id), true};
}
// Checks both halves of the write: "b" is set and the mark of "a" is cleared. The count is
// asserted first because the next line reads the first row.
void onlyTheOtherSelected(GoneList& t) {
    const auto selected = t.storedNodes({.selected = true});
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(db::rowHandlerTag(selected[0]), QStringLiteral("b"));
}
// Two selected nodes are needed; with one there would be nothing to clear.
NodeListEvent keepOneOfTwoSelected(GoneList& t) {
    for (const char* name : {"a", "b"}) t.storeNodeWith(name, [](auto& h) { h.selected = true; });
    EXPECT_TRUE(t.run(LoadNodes{}));
    return KeepSingleSelection{};
}
void oneSelected(GoneList& t) { EXPECT_EQ(t.storedNodes({.selected = true}).size(), 1); }

// A row without a landed check has no stored effect to compare when the list goes, as where the
// list goes before the event's write or the event just reads.
INSTANTIATE_TEST_SUITE_P(
    Events, AnEventWhoseListGoes,
    ::testing::Values(
        GoneCase{"load_nodes",
                 [](GoneList& t) -> NodeListEvent {
                     t.storeNodes({"a", "b"});
                     return LoadNodes{};
                 }},
        GoneCase{"change_node_view",
                 [](GoneList& t) -> NodeListEvent {
                     t.showNodes({"a"});
                     return ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("default")}};
                 }},
        GoneCase{"add_node",
                 [](GoneList& t) -> NodeListEvent {
                     t.showNodes({"a"});
                     return AddNode{sampleNode(QStringLiteral("new"))};
                 },
                 [](GoneList& t) { EXPECT_EQ(t.storedNodes().size(), 2); }},
        GoneCase{"add_nodes", addTwoNodes, twoNodesAdded},
        GoneCase{"add_nodes_at_the_reload", addTwoNodes, twoNodesAdded, 1},
        GoneCase{"add_nodes_at_the_lookup_read", addTwoNodes, twoNodesAdded, 2},
        GoneCase{"update_node",
                 [](GoneList& t) -> NodeListEvent {
                     // A copy of the stored row with its id, so the update meets the same row
                     // under its new name.
                     auto edited = t.showNodes({"a"})[0];
                     edited.config.mutable_outbound()->set_tag("renamed");
                     return UpdateNode{edited};
                 },
                 [](GoneList& t) { EXPECT_EQ(db::rowHandlerTag(t.storedNodes()[0]), QStringLiteral("renamed")); }},
        GoneCase{"add_node_outside_the_shown_group_at_the_reload", addNodeOutsideTheShownGroup,
                 [](GoneList& t) { EXPECT_EQ(t.storedNodes().size(), 2); }, 1},
        GoneCase{"reload_node",
                 [](GoneList& t) -> NodeListEvent {
                     return ReloadNode{t.showNodes({"a"})[0].id};
                 }},
        GoneCase{"delete_nodes",
                 [](GoneList& t) -> NodeListEvent {
                     return DeleteNodes{{t.showNodes({"a", "b"})[0].id}};
                 },
                 [](GoneList& t) { EXPECT_EQ(t.storedNodes().size(), 1); }},
        GoneCase{"delete_unusable_nodes",
                 [](GoneList& t) -> NodeListEvent {
                     // Negative ok is a node known to fail and positive one that works, so one of
                     // the two is left after the delete.
                     t.storeNodeWith("fails", [](auto& h) { h.ok = -1; });
                     t.storeNodeWith("works", [](auto& h) { h.ok = 1; });
                     EXPECT_TRUE(t.run(LoadNodes{}));
                     return DeleteUnusableNodes{};
                 },
                 [](GoneList& t) { EXPECT_EQ(t.storedNodes().size(), 1); }},
        GoneCase{"add_node_group", [](GoneList&) -> NodeListEvent { return AddNodeGroup{QStringLiteral("work")}; },
                 [](GoneList& t) { EXPECT_EQ(t.groupCount(QStringLiteral("work")), 1); }},
        GoneCase{"delete_shown_node_group", deleteTheShownGroup, groupDeleted},
        GoneCase{"delete_shown_node_group_at_the_reload", deleteTheShownGroup, groupDeleted, 1},
        GoneCase{"add_checked_nodes_to_group",
                 [](GoneList& t) -> NodeListEvent {
                     const auto rows = t.showNodes({"a"});
                     EXPECT_TRUE(t.run(AddNodeGroup{QStringLiteral("work")}));
                     // Entering the mode clears the check marks, so it has to come before the node
                     // is checked.
                     EXPECT_TRUE(t.run(SetMultiSelectMode{true}));
                     EXPECT_TRUE(t.run(ToggleNodeChecked{t.shown(rows[0].id)}));
                     return AddCheckedNodesToGroup{QStringLiteral("work")};
                 },
                 [](GoneList& t) { EXPECT_EQ(t.groupSize(QStringLiteral("work")), 1); }},
        GoneCase{"delete_subscription_nodes",
                 [](GoneList& t) -> NodeListEvent {
                     const auto subscription = runTask(t.m_repository->insertSubscription(db::SubscriptionsCompanion::insert(
                         QStringLiteral("sub"), QStringLiteral("https://example.com/s"), 0, 0)));
                     // The subscription is inserted first, because the node carries its id and is
                     // deleted through it.
                     t.storeNodeWith("subscribed", [&](auto& h) { h.subId = subscription.id; });
                     EXPECT_TRUE(t.run(LoadNodes{}));
                     return DeleteSubscriptionNodes{db::SubscriptionInfo(subscription)};
                 },
                 [](GoneList& t) { EXPECT_TRUE(t.storedNodes().isEmpty()); }},
        GoneCase{"select_node_in_single_mode", selectAnotherInSingleMode},
        GoneCase{"select_node_in_single_mode_at_the_write", selectAnotherInSingleMode, onlyTheOtherSelected, 1},
        GoneCase{"select_node_in_single_mode_at_the_last_read", selectAnotherInSingleMode, onlyTheOtherSelected, 2},
        GoneCase{"keep_single_selection", keepOneOfTwoSelected},
        GoneCase{"keep_single_selection_at_the_write", keepOneOfTwoSelected, oneSelected, 1},
        GoneCase{"keep_single_selection_at_the_reload", keepOneOfTwoSelected, oneSelected, 2},
        GoneCase{"test_nodes",
                 [](GoneList& t) -> NodeListEvent {
                     t.showNodes({"a"});
                     return TestNodes{};
                 }},
        GoneCase{"speed_test_nodes",
                 [](GoneList& t) -> NodeListEvent {
                     t.showNodes({"a"});
                     return SpeedTestNodes{};
                 }},
        GoneCase{"populate_countries",
                 [](GoneList& t) -> NodeListEvent {
                     t.showNodes({"a"});
                     return PopulateCountries{};
                 }},
        GoneCase{"update_missing_countries",
                 [](GoneList& t) -> NodeListEvent {
                     t.showNodes({"a"});
                     return UpdateMissingCountries{};
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListGoneTest, AWriteThatFailsAfterTheListWentIsLoggedButNotShown) {
    const auto rows = showNodes({"a", "b"});
    // The trigger refuses deletes alone; storing and reading go on as before.
    execSql(QStringLiteral("CREATE TRIGGER refuse_deletes BEFORE DELETE ON outbound_handlers "
                           "BEGIN SELECT RAISE(ABORT, 'deletes refused'); END"));
    // Starts capturing before the event runs, as the error is logged while it ends.
    engine::testing::CapturedLog log;
    // The answer is false for a lost list and for a failed write alike, so the log lines below are
    // what prove that the delete was tried and refused.
    EXPECT_FALSE(runWhileTheListGoes(DeleteNodes{{rows[0].id}}));
    EXPECT_TRUE(log.contains("DeleteNodes error")) << log.text();
    EXPECT_TRUE(log.contains("deletes refused")) << log.text();
    EXPECT_EQ(messagesSinceTheListWent(), 0) << "no list is left to show it";
    EXPECT_EQ(storedNodes().size(), 2);
}

} // namespace
} // namespace nodes::testing
