// The node catalogue over 20,000 stored nodes of the usual protocols, each figure beside its
// baseline in one run: LoadNodes until the list shows them against the repository's read, the
// list's sort by each column against a bare sort of that column's keys, and TestNodes of 1,000
// nodes on loopback listeners at the pool widths 1, 5 and 32 against a bare loop of the same
// HandlerUsable calls, with the counts, the core's high-water mark and the event loop's lateness
// checked.

#include "LoadNodesPair.h"
#include "NodeFixtures.h"
#include "NodeListRig.h"
#include "ProbeListeners.h"
#include "SortPairs.h"
#include "TestNodesPairs.h"

#include "RatioReporter.h"
#include "RunTask.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <functional>

namespace {

constexpr double kLoadGoal = 1.3;
constexpr double kSortGoal = 2.0;
constexpr double kTestGoal = 1.2;
constexpr double kLoopP99GoalMs = 50;

constexpr int kTestedNodes = 1000;
constexpr int kAnsweringListeners = 70;
constexpr int kSilentListeners = 30;
constexpr int kUsableNodes = kTestedNodes * kAnsweringListeners / (kAnsweringListeners + kSilentListeners);
constexpr std::chrono::milliseconds kLongestReply{9};
constexpr int kProbeTimeoutMs = 100;

// Each group of figures has its own goal, so each runs with a reporter of its own.
void runGroup(const bench::PairSides& sides, double goal,
              const std::function<void(const bench::PairSides&)>& registerGroup) {
    registerGroup(sides);
    bench::RatioReporter reporter(sides, goal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
}

void storeNodes(bench::NodeListRig& rig) {
    QList<db::OutboundHandler> rows;
    for (db::OutboundHandler& node : bench::makeMixedNodes(bench::kNodeCount)) rows.push_back(std::move(node));
    engine::testing::runTask(rig.repository().addHandlersToGroup(std::move(rows), QStringLiteral("default")));
}

} // namespace

int main(int argc, char** argv) {
    // Every load frees some 200,000 blocks. Without this glibc hands the memory back to the system
    // and faults it in again at random points, which swamps the difference being measured.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::NodeListRig rig;
    storeNodes(rig);

    runGroup({"list", "read"}, kLoadGoal,
             [&](const bench::PairSides& sides) { bench::registerLoadNodesPair(rig, bench::kNodeCount, sides); });

    nodes::NodeRows rows;
    {
        const std::unique_ptr<bench::NodeList> loaded = rig.makeNodeList();
        engine::testing::runTask(loaded->controller->run(nodes::LoadNodes{}));
        rows = loaded->controller->state().rows;
    }
    runGroup({"list", "bare"}, kSortGoal,
             [&](const bench::PairSides& sides) { bench::registerSortPairs(rows, sides); });

    rig.stack().devcore().configure(QJsonObject{
        {QStringLiteral("handlerUsableProbe"),
         QJsonObject{{QStringLiteral("mode"), QStringLiteral("firstByte")},
                     {QStringLiteral("timeoutMs"), kProbeTimeoutMs}}}});
    const bench::ProbeListeners listeners(kAnsweringListeners, kSilentListeners, kLongestReply);
    bench::TestNodesPairs tests(rig, listeners, kTestedNodes, kUsableNodes);
    // A run at width 1 takes some 35 s: three rounds of it give a median and a spread.
    const std::vector<bench::TestNodesPairs::Level> levels = {{1, 3, 1}, {5, 5, 1}, {32, 7, 3}};
    runGroup({"list", "bare"}, kTestGoal,
             [&](const bench::PairSides& sides) { tests.registerLevels(levels, sides); });
    const bool isChecked = tests.printChecks(kLoopP99GoalMs, 32);

    benchmark::Shutdown();
    return isChecked ? 0 : 1;
}
