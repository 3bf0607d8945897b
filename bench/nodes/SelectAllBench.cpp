// Multi-select over a large catalogue, on the nodes page offscreen: the header's check box
// marking every row, then the bar's Delete and the question it asks answered Delete, as the
// program asks it (naming the rules that use the nodes), at 20,000 and 50,000 stored nodes. Each
// round times the longest stall of the UI loop through each step: the marks until the table is
// painted, the question until it shows, the delete after the answer until the database holds no
// node; and how far the resident memory rose over its level before while the marks were made.
// Goals: no stall over 50 ms, and marks that cost memory by the id (at most 64 bytes a node).
// The program prints the worst of the rounds that came through against each goal and does not
// fail on it.

#include "LoopLateness.h"
#include "MemoryProbe.h"
#include "NodeFixtures.h"
#include "NodeListRig.h"
#include "PageWindow.h"

#include "MultiSelectBar.h"
#include "NodeTable.h"
#include "NodeTableHeader.h"
#include "NodeTableModel.h"

#include "StoredReferences.h"

#include "AppDatabase.h"
#include "Connection.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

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

// Over the rounds that came through to the end.
struct Worst {
    int rounds = 0;
    double selectStallMs = 0;
    double askStallMs = 0;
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

void clearNodes(bench::NodeListRig& rig) {
    engine::testing::runTask(rig.stack().database().run(
        [](db::Connection& connection) { connection.exec(QStringLiteral("DELETE FROM outbound_handlers")); }));
}


// What the program asks before a delete: what still uses the rows, if anything.
QCoro::Task<QString> programsQuestion(db::AppDatabase& database, core::StoredKind kind, QStringList keys) {
    const auto users = [kind, keys](db::Connection& c) { return core::storedUsersOf(c, kind, keys); };
    const QList<core::StoredUser> found = co_await database.run(users);
    if (found.isEmpty()) co_return QString();
    co_return core::deleteUsedQuestion(found, settings::AppLocalizations(settings::Language::en));
}

// The question's Delete button once it shows, as the user sees it.
QAbstractButton* shownAgreement(QWidget& window) {
    auto* agree = window.findChild<QAbstractButton*>(QStringLiteral("editorSave"));
    return agree && agree->isVisible() ? agree : nullptr;
}

void selectAllAndDelete(benchmark::State& state, bench::NodeListRig& rig, Worst& worst) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        storeNodes(rig, count);
        std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
        nodes::NodeListController& controller = *list->controller;
        auto window = std::make_unique<bench::PageWindow>(
            controller, rig.repository(),
            [&rig](core::StoredKind kind, QStringList keys) {
                return programsQuestion(rig.stack().database(), kind, std::move(keys));
            });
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

        // The bar's Delete asks first; the user answers Delete as soon as the question shows.
        bench::LoopLateness asking;
        asking.start();
        QTest::mouseClick(&window->pane().multiSelectBar().deleteButton(), Qt::LeftButton);
        QAbstractButton* agree = nullptr;
        const bool asked =
            engine::testing::processEventsUntil([&] { return (agree = shownAgreement(window->window())) != nullptr; },
                                                kGiveUpAfter);
        asking.stop();

        bench::LoopLateness deleting;
        deleting.start();
        if (asked) QTest::mouseClick(agree, Qt::LeftButton);
        const bool emptied = asked && engine::testing::processEventsUntil(
                                          [&] { return window->pane().model().rowCount() == 0; }, kGiveUpAfter);
        window->paintTable();
        // Until the write is done; each read runs on a nested loop, so the probe goes on ticking.
        const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
        bool stored = storedCount(rig) != 0;
        while (emptied && stored && std::chrono::steady_clock::now() < giveUp) {
            engine::testing::processEventsFor(10ms);
            stored = storedCount(rig) != 0;
        }
        engine::testing::processEventsFor(100ms);
        deleting.stop();

        state.PauseTiming();
        const bool through = marked && asked && emptied && !stored;
        state.counters["select_stall_ms"] = selecting.maxMs();
        state.counters["ask_stall_ms"] = asking.maxMs();
        state.counters["delete_stall_ms"] = deleting.maxMs();
        state.counters["added_MB"] = added / kMegabyte;
        if (through) {
            ++worst.rounds;
            worst.selectStallMs = std::max(worst.selectStallMs, selecting.maxMs());
            worst.askStallMs = std::max(worst.askStallMs, asking.maxMs());
            worst.deleteStallMs = std::max(worst.deleteStallMs, deleting.maxMs());
            worst.addedBytes = std::max(worst.addedBytes, added);
        }
        window.reset();
        list.reset();
        if (stored) clearNodes(rig);
        engine::testing::drainEvents();
        state.ResumeTiming();
        if (!through) {
            state.SkipWithError(!marked  ? "the marks never came through"
                                : !asked ? "Delete asked nothing"
                                         : "the delete never came through");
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
    for (const int count : {20000, 50000}) {
        const Worst& w = worst[count];
        if (w.rounds == 0) {
            std::printf("%d nodes: no round came through select-all, the question and the delete\n", count);
            continue;
        }
        const double perNode = w.addedBytes / count;
        const double longest = std::max({w.selectStallMs, w.askStallMs, w.deleteStallMs});
        std::printf("%d nodes, worst of %d rounds: select-all stall %.1f ms, asking %.1f ms, delete after the answer "
                    "%.1f ms (goal <= %.0f ms) %s; marks added %.1f MB, %.0f bytes a node (goal <= %.0f) %s\n",
                    count, w.rounds, w.selectStallMs, w.askStallMs, w.deleteStallMs, kStallGoalMs,
                    longest <= kStallGoalMs && w.rounds == kRounds ? "met" : "MISSED", w.addedBytes / kMegabyte,
                    perNode, kBytesPerNodeGoal, perNode <= kBytesPerNodeGoal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
