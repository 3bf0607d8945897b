// The nodes page over 20,000 stored nodes, offscreen, each figure beside the node list alone
// doing the same in one run: a new list's LoadNodes until the page's table is painted, against
// LoadNodes until the list publishes every node; and a tap on the Remark title until the table is
// painted in the new order, against SortNodes of that order until the list publishes it. The
// ratio is printed against its goal; the program does not fail on it.

#include "NodeFixtures.h"
#include "NodeListRig.h"
#include "PageWindow.h"
#include "TablePaints.h"

#include "NodeTable.h"
#include "NodesPane.h"

#include "NodeColumns.h"
#include "NodeTableModel.h"

#include "RatioReporter.h"
#include "RunTask.h"
#include "Subscription.h"
#include "TestSupport.h"


#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <functional>

namespace {

constexpr double kGoal = 1.3;
constexpr int kRounds = 7;
constexpr int kIterations = 10;
// Longer than the list's publication interval, so what is timed goes out at once on both sides.
constexpr std::chrono::milliseconds kQuiet{80};
constexpr std::chrono::seconds kGiveUpAfter{30};

// Runs the loop until the list publishes a state that passes; false when none came in time.
bool waitForPublished(const nodes::NodeListController& controller,
                      const std::function<bool(const nodes::NodeListState&)>& passes,
                      const std::function<void()>& start) {
    QEventLoop loop;
    bool seen = false;
    const engine::Subscription states = controller.states().subscribe([&](const nodes::NodeListState& state) {
        if (seen || !passes(state)) return;
        seen = true;
        loop.quit();
    });
    QTimer::singleShot(kGiveUpAfter, &loop, &QEventLoop::quit);
    start();
    if (!seen) loop.exec();
    return seen;
}

bool hasEveryNode(const nodes::NodeListState& state) { return state.rows.size() == bench::kNodeCount; }

void registerOpen(bench::NodeListRig& rig, const bench::PairSides& sides) {
    bench::registerPair(
        sides, "LoadToFirstPaint", kRounds, kIterations,
        [&rig](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
                auto window = std::make_unique<bench::PageWindow>(*list->controller, rig.repository());
                engine::testing::processEventsFor(kQuiet);
                state.ResumeTiming();
                const bool shown = waitForPublished(*list->controller, hasEveryNode,
                                                    [&] { list->controller->add(nodes::LoadNodes{}); });
                window->paintTable();
                state.PauseTiming();
                const bool isFull = window->pane().model().rowCount() == bench::kNodeCount;
                window.reset();
                list.reset();
                engine::testing::drainEvents();
                state.ResumeTiming();
                if (!shown || !isFull) {
                    state.SkipWithError("the table never showed every node");
                    break;
                }
            }
        },
        [&rig](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
                engine::testing::processEventsFor(kQuiet);
                state.ResumeTiming();
                const bool shown = waitForPublished(*list->controller, hasEveryNode,
                                                    [&] { list->controller->add(nodes::LoadNodes{}); });
                state.PauseTiming();
                list.reset();
                engine::testing::drainEvents();
                state.ResumeTiming();
                if (!shown) {
                    state.SkipWithError("no state with every node was published");
                    break;
                }
            }
        });
}

// The first and last node of a published order.
struct Ends {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool operator==(const Ends&) const = default;
};

Ends endsOf(const nodes::NodeListState& state) {
    if (state.rows.isEmpty()) return {};
    return {state.rows.front()->id(), state.rows.back()->id()};
}

// Each tap takes the Remark column one step on through its cycle; the list alone gets the same
// sorts as events. `painted` ends the span once the order that came is drawn.
template <typename Step, typename Paint>
void sortLoop(benchmark::State& state, nodes::NodeListController& controller, Ends& published, const Step& step,
              const Paint& painted) {
    for (auto _ : state) {
        state.PauseTiming();
        engine::testing::processEventsFor(kQuiet);
        const std::optional<nodes::NodeSortSpec> next = nodes::nextNodeSort(controller.state().sort, settings::Col::remark);
        published = {};
        state.ResumeTiming();
        const bool sorted = waitForPublished(
            controller,
            [&](const nodes::NodeListState& s) {
                if (s.sort != next || !hasEveryNode(s)) return false;
                published = endsOf(s);
                return true;
            },
            [&] { step(next); });
        painted();
        if (!sorted) {
            state.SkipWithError("the sort was never published");
            break;
        }
    }
}

void registerSort(bench::NodeListRig& rig, const bench::PairSides& sides) {
    bench::registerPair(
        sides, "SortTapToRepaint", kRounds, kIterations,
        // What comes before and after the loop is not timed.
        [&rig](benchmark::State& state) {
            std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
            auto window = std::make_unique<bench::PageWindow>(*list->controller, rig.repository());
            engine::testing::runTask(list->controller->run(nodes::LoadNodes{}));
            engine::testing::processEventsFor(kQuiet);
            window->paintTable();
            Ends published;
            const nodes::NodeTableModel& model = window->pane().model();
            // A paint counts once the table holds the order published, as the one frame a display draws.
            bench::TablePaints paints(*window->pane().table().viewport(), [&] {
                const int rows = model.rowCount();
                return published != Ends{} && rows > 0 &&
                       Ends{model.rowAt(0)->id(), model.rowAt(rows - 1)->id()} == published;
            });
            // The tap goes in, the new order comes back and is painted.
            sortLoop(state, *list->controller, published, [&](const std::optional<nodes::NodeSortSpec>&) {
                paints.reset();
                window->tapTitle(settings::Col::remark);
            }, [&] { paints.finish(); });
            window.reset();
            list.reset();
            engine::testing::drainEvents();
        },
        [&rig](benchmark::State& state) {
            std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
            engine::testing::runTask(list->controller->run(nodes::LoadNodes{}));
            Ends published;
            sortLoop(state, *list->controller, published, [&](const std::optional<nodes::NodeSortSpec>& next) {
                list->controller->add(nodes::SortNodes{next});
            }, [] {});
            list.reset();
            engine::testing::drainEvents();
        });
}

} // namespace

int main(int argc, char** argv) {
    // As the node list's benchmarks: keep glibc from handing memory back between loads.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::NodeListRig rig;
    {
        QList<db::OutboundHandler> rows;
        for (db::OutboundHandler& node : bench::makeMixedNodes(bench::kNodeCount)) rows.push_back(std::move(node));
        engine::testing::runTask(rig.repository().addHandlersToGroup(std::move(rows), QStringLiteral("default")));
    }
    const bench::PairSides sides{"page", "list"};
    registerOpen(rig, sides);
    registerSort(rig, sides);
    bench::RatioReporter reporter(sides, kGoal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
