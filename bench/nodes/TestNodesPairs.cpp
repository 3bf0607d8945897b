/*
 * Stores one group of loopback nodes, then times two ways of calling HandlerUsable for them:
 * TestNodes through a node list's controller, and a bare loop over requests built beforehand from
 * the stored rows. Registering a level only hands over callbacks; when they run, each adds its
 * runs' usable counts, in-flight marks and loop lateness to the checks kept under its concurrency.
 * Printing judges those checks, so it belongs after the benchmarks have run, and the object must
 * outlive them because the callbacks hold its pointer.
 */
#include "TestNodesPairs.h"

#include "BareUsableLoop.h"
#include "LoopLateness.h"
#include "NodeFixtures.h"
#include "NodeListRig.h"
#include "ProbeListeners.h"

#include "HandlerRows.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <string>

namespace bench {
namespace {

// The result writer's last batch is stored before the next run resets the results.
constexpr std::chrono::milliseconds kSettleAfterTest{300};

QString groupName() { return QStringLiteral("loopback"); }
nodes::NodeView groupView() { return nodes::NodeView(db::OutboundHandlerGroup{groupName()}); }

// Node i probes listener i modulo their number, so the listeners' shares hold in any count.
QList<db::OutboundHandler> loopbackNodes(const ProbeListeners& listeners, int count) {
    QList<db::OutboundHandler> rows;
    const std::vector<std::uint16_t>& ports = listeners.ports();
    for (db::OutboundHandler& node : makeMixedNodes(count)) {
        auto* outbound = node.config.mutable_outbound();
        outbound->set_address("127.0.0.1");
        outbound->clear_ports();
        // The rows stored so far give the node's index, as each is pushed only after its port is
        // set: with three ports, node 4 gets ports[1]. The modulo needs at least one port.
        outbound->set_port(ports[static_cast<std::size_t>(rows.size()) % ports.size()]);
        rows.push_back(std::move(node));
    }
    return rows;
}

} // namespace

void TestNodesPairs::Checks::addRun(int usable, int failed, int highWater, int record) {
    // The first run sets the minimums outright, since the initial zero would otherwise stay the
    // lowest: runs of 40 and 38 give 38 to 40. This relies on the run counter going up last.
    fewestUsable = runs == 0 ? usable : std::min(fewestUsable, usable);
    mostUsable = runs == 0 ? usable : std::max(mostUsable, usable);
    lowestHighWater = runs == 0 ? highWater : std::min(lowestHighWater, highWater);
    highestHighWater = std::max(highestHighWater, highWater);
    highestRecord = std::max(highestRecord, record);
    failedCalls += failed;
    ++runs;
}

TestNodesPairs::TestNodesPairs(NodeListRig& rig, const ProbeListeners& listeners, int count, int expectedUsable)
    : m_rig(rig), m_count(count), m_expectedUsable(expectedUsable) {
    engine::testing::runTask(m_rig.repository().addHandlersToGroup(loopbackNodes(listeners, count), groupName()));
    // The rows are read back from the repository, so the bare side's requests describe the group
    // as stored. They are built here once, which keeps the conversion out of the bare loop's time.
    const QList<db::OutboundHandler> stored = engine::testing::runTask(m_rig.repository().getHandlersOf(groupView()));
    for (const db::OutboundHandler& row : stored) {
        x::api::HandlerUsableRequest request;
        *request.mutable_handler() = db::handlerConfigOfRow(row);
        m_requests.push_back(std::move(request));
    }
}

TestNodesPairs::~TestNodesPairs() = default;

void TestNodesPairs::registerLevels(const std::vector<Level>& levels, const PairSides& sides) {
    for (const Level& level : levels) {
        // Copied out of the level, because the callbacks run after this loop and its reference are
        // gone.
        const std::size_t concurrency = level.concurrency;
        registerPair(
            sides, "TestNodes/" + std::to_string(concurrency), level.rounds, level.iterations,
            [this, concurrency](benchmark::State& state) { measureList(state, concurrency); },
            [this, concurrency](benchmark::State& state) { measureBare(state, concurrency); });
    }
}

void TestNodesPairs::measureList(benchmark::State& state, std::size_t concurrency) {
    const std::unique_ptr<NodeList> list = m_rig.makeNodeList(concurrency);
    nodes::NodeListController& controller = *list->controller;
    // The group is loaded before the timed loop starts. Comparing the row count also catches a
    // group that holds more or fewer nodes than were asked for.
    if (!engine::testing::runTask(controller.run(nodes::ChangeNodeView{groupView()})) ||
        controller.state().rows.size() != m_count) {
        state.SkipWithError("the group's nodes are not shown");
        return;
    }
    // The entry is made on first use and shared by later calls for the same concurrency, so the
    // checks build up over them. A map's references stay valid when other levels are added.
    Checks& checks = m_checks[concurrency].list;
    LoopLateness loop;
    int usable = 0;
    int highWater = 0;
    for (auto _ : state) {
        // Wall-clock time rather than a monotonic timer, because it is compared with the journal's
        // own timestamps.
        const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
        loop.start();
        const bool isDone = engine::testing::runTask(controller.run(nodes::TestNodes{}));
        loop.stop();
        // Counting the rows, reading the journal and letting the writer settle all happen with the
        // timer stopped, so only the test itself is measured.
        state.PauseTiming();
        usable = 0;
        int failed = 0;
        for (const nodes::NodeRowPtr& row : controller.state().rows) {
            if (row->handler.ok == 1) ++usable;
            if (row->handler.ok == 0) ++failed;  // the call failed: neither usable nor not
        }
        const auto [runHighWater, record] = highWaterSince(startedMs);
        highWater = runHighWater;
        checks.addRun(usable, failed, highWater, record);
        engine::testing::processEventsFor(kSettleAfterTest);
        state.ResumeTiming();
        // Looked at only after the run has been added to the checks, so a failed run still counts
        // in the printed line.
        if (!isDone) {
            state.SkipWithError("TestNodes failed");
            break;
        }
    }
    checks.worstLoopP99Ms = std::max(checks.worstLoopP99Ms, loop.percentileMs(0.99));
    // The usable and high-water counters show the last iteration alone; the extremes over all runs
    // are in the checks.
    state.counters["usable"] = usable;
    state.counters["high_water"] = highWater;
    state.counters["loop_p99_ms"] = loop.percentileMs(0.99);
}

void TestNodesPairs::measureBare(benchmark::State& state, std::size_t concurrency) {
    Checks& checks = m_checks[concurrency].bare;
    core::XApiClient& api = m_rig.stack().apiClient();
    LoopLateness loop;
    BareLoopCount count;
    int highWater = 0;
    for (auto _ : state) {
        const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
        loop.start();
        // The loop returns its own counts, so no rows need to be scanned as on the list side.
        count = engine::testing::runTask(callUsableLoop(api, m_requests, concurrency));
        loop.stop();
        state.PauseTiming();
        const auto [runHighWater, record] = highWaterSince(startedMs);
        highWater = runHighWater;
        checks.addRun(count.usable, count.failed, highWater, record);
        state.ResumeTiming();
    }
    checks.worstLoopP99Ms = std::max(checks.worstLoopP99Ms, loop.percentileMs(0.99));
    state.counters["usable"] = count.usable;
    state.counters["high_water"] = highWater;
    state.counters["loop_p99_ms"] = loop.percentileMs(0.99);
}

std::pair<int, int> TestNodesPairs::highWaterSince(qint64 startedMs) const {
    const core::testing::DevcoreControls& devcore = m_rig.stack().devcore();
    int highest = 0;
    for (const QJsonValue& entry : devcore.journal()) {
        const QJsonObject call = entry.toObject();
        if (call[QStringLiteral("name")].toString() != QStringLiteral("HandlerUsable")) continue;
        // A call stamped in the very millisecond the run started is kept. JSON numbers are
        // doubles, which hold millisecond timestamps exactly.
        if (static_cast<qint64>(call[QStringLiteral("timeMs")].toDouble()) < startedMs) continue;
        highest = std::max(highest, call[QStringLiteral("inFlight")].toInt());
    }
    // Unlike the mark above, the record does not depend on the start time. With no matching
    // journal entry the mark is 0 while the record may still be high.
    const int record =
        devcore.state()[QStringLiteral("maxInFlight")][QStringLiteral("HandlerUsable")].toInt();
    return {highest, record};
}

bool TestNodesPairs::printChecks(double loopP99GoalMs, std::size_t goalConcurrency) const {
    bool isMet = true;
    for (const auto& [concurrency, sides] : m_checks) {
        // Only the list side at the goal's concurrency is held to the lateness goal; elsewhere the
        // lateness is printed but not judged.
        const std::optional<double> goal =
            concurrency == goalConcurrency ? std::optional<double>(loopP99GoalMs) : std::nullopt;
        // The call stands before the &&, so each side's line is still printed after an earlier one
        // has failed.
        isMet = printSide("list", concurrency, sides.list, goal) && isMet;
        isMet = printSide("bare", concurrency, sides.bare, std::nullopt) && isMet;
    }
    return isMet;
}

bool TestNodesPairs::printSide(const char* side, std::size_t concurrency, const Checks& checks,
                               std::optional<double> loopP99GoalMs) const {
    // A side without runs, as when only its partner was run, prints nothing and does not fail the
    // whole.
    if (checks.runs == 0) return true;
    const int wanted = static_cast<int>(concurrency);
    // Both extremes equal to the expected count mean that every run had exactly that count.
    const bool isUsableRight = checks.fewestUsable == m_expectedUsable && checks.mostUsable == m_expectedUsable;
    // The side reached the width in its own calls, and no call of the process went past it: levels
    // run lowest first, so a record above this level would have been set at this level.
    const bool isHighWaterRight = checks.highestHighWater == wanted && checks.highestRecord == wanted;
    // The comparison is strict: a p99 equal to the goal misses it.
    const bool isLoopRight = !loopP99GoalMs || checks.worstLoopP99Ms < *loopP99GoalMs;
    const bool isMet = isUsableRight && isHighWaterRight && isLoopRight && checks.failedCalls == 0;
    std::string loopGoal;
    if (loopP99GoalMs) loopGoal = " (goal < " + std::to_string(static_cast<int>(*loopP99GoalMs)) + " ms)";
    std::printf("TestNodes/%-3zu %s: %d runs; usable %d to %d of %d (want %d); failed calls %d; high-water %d to %d "
                "in the runs' last calls, core's record %d (want %d); loop p99 %.1f ms%s %s\n",
                concurrency, side, checks.runs, checks.fewestUsable, checks.mostUsable, m_count, m_expectedUsable,
                checks.failedCalls, checks.lowestHighWater, checks.highestHighWater, checks.highestRecord, wanted,
                checks.worstLoopP99Ms, loopGoal.c_str(), isMet ? "met" : "MISSED");
    return isMet;
}

} // namespace bench
