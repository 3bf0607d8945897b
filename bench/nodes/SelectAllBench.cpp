// Multi-select over a large catalogue, on the nodes page offscreen: the header's check box
// marking every row, then the bar's Delete, at 20,000 and 50,000 stored nodes. Each round times
// the longest stall of the UI loop through each step, until the table is painted and, for
// Delete, until the database holds no node; and how far the resident memory rose over its level
// before while the marks were made. Goals: no stall over
// 50 ms, and marks that cost memory by the id (at most 64 bytes a node). The program prints the
// worst round against each goal and does not fail on it.

#include "LoopLateness.h"
#include "MemoryProbe.h"
#include "NodeFixtures.h"
#include "NodeListRig.h"
#include "PageWindow.h"

#include "MultiSelectBar.h"
#include "NodeTable.h"
#include "NodeTableHeader.h"
#include "NodeTableModel.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

using namespace std::chrono_literals;

constexpr double kStallGoalMs = 50;
constexpr double kBytesPerNodeGoal = 64;
constexpr int kRounds = 3;
constexpr auto kGiveUpAfter = 60s;
constexpr double kMegabyte = 1024.0 * 1024.0;

struct Worst {
    double selectStallMs = 0;
    double deleteStallMs = 0;
    double addedBytes = 0;
};

void storeNodes(bench::NodeListRig& rig, int count) {
    QList<db::OutboundHandler> rows;
    for (db::OutboundHandler& node : bench::makeMixedNodes(count)) rows.push_back(std::move(node));
    engine::testing::runTask(rig.repository().addHandlersToGroup(std::move(rows), QStringLiteral("default")));
}

qsizetype storedCount(bench::NodeListRig& rig) {
    return engine::testing::runTask(rig.repository().getHandlers(db::HandlerFilter{})).size();
}


void selectAllAndDelete(benchmark::State& state, bench::NodeListRig& rig, Worst& worst) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        storeNodes(rig, count);
        std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
        nodes::NodeListController& controller = *list->controller;
        auto window = std::make_unique<bench::PageWindow>(controller, rig.repository());
        engine::testing::runTask(controller.run(nodes::LoadNodes{}));
        engine::testing::runTask(controller.run(nodes::SetMultiSelectMode{true}));
        engine::testing::processEventsFor(200ms);
        window->paintTable();
        bench::trimHeap();
        bench::resetPeakRss();
        const double before = static_cast<double>(bench::sampleMemory().rss);
        state.ResumeTiming();

        bench::LoopLateness selecting;
        selecting.start();
        emit window->pane().table().header().checkAllRequested();
        const bool marked = engine::testing::processEventsUntil(
            [&] { return window->pane().model().index(count - 1, 0).data(nodes::NodeTableModel::CheckedRole).toBool(); },
            kGiveUpAfter);
        window->paintTable();
        engine::testing::processEventsFor(100ms);
        selecting.stop();
        const double added = static_cast<double>(bench::sampleMemory().peakRss) - before;

        bench::LoopLateness deleting;
        deleting.start();
        emit window->pane().multiSelectBar().deleteChecked();
        const bool emptied = engine::testing::processEventsUntil(
            [&] { return window->pane().model().rowCount() == 0; }, kGiveUpAfter);
        window->paintTable();
        // Until the write is done; each read runs on a nested loop, so the probe goes on ticking.
        const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
        bool stored = storedCount(rig) != 0;
        while (stored && std::chrono::steady_clock::now() < giveUp) {
            engine::testing::processEventsFor(10ms);
            stored = storedCount(rig) != 0;
        }
        engine::testing::processEventsFor(100ms);
        deleting.stop();

        state.PauseTiming();
        state.counters["select_stall_ms"] = selecting.maxMs();
        state.counters["delete_stall_ms"] = deleting.maxMs();
        state.counters["added_MB"] = added / kMegabyte;
        worst.selectStallMs = std::max(worst.selectStallMs, selecting.maxMs());
        worst.deleteStallMs = std::max(worst.deleteStallMs, deleting.maxMs());
        worst.addedBytes = std::max(worst.addedBytes, added);
        window.reset();
        list.reset();
        engine::testing::drainEvents();
        state.ResumeTiming();
        if (!marked || !emptied || stored) {
            state.SkipWithError("the marks or the delete never came through");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::NodeListRig rig;
    std::map<int, Worst> worst;
    for (const int count : {20000, 50000}) {
        benchmark::RegisterBenchmark("SelectAllAndDelete",
                                     [&rig, &worst](benchmark::State& state) {
                                         selectAllAndDelete(state, rig, worst[static_cast<int>(state.range(0))]);
                                     })
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kRounds);
    }
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [count, w] : worst) {
        const double perNode = w.addedBytes / count;
        std::printf("%d nodes, worst of %d: select-all stall %.1f ms, delete stall %.1f ms (goal <= %.0f ms) %s; "
                    "marks added %.1f MB, %.0f bytes a node (goal <= %.0f) %s\n",
                    count, kRounds, w.selectStallMs, w.deleteStallMs, kStallGoalMs,
                    std::max(w.selectStallMs, w.deleteStallMs) <= kStallGoalMs ? "met" : "MISSED",
                    w.addedBytes / kMegabyte, perNode, kBytesPerNodeGoal, perNode <= kBytesPerNodeGoal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
