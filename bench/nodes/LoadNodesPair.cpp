#include "LoadNodesPair.h"

#include "NodeListRig.h"

#include "RunTask.h"
#include "Subscription.h"
#include "TestSupport.h"

#include <QEventLoop>
#include <QTimer>

namespace bench {
namespace {

constexpr int kLoadRounds = 7;
constexpr int kLoadIterations = 10;
// Longer than the list's publication interval, so the state a new list publishes at once does
// not hold back the first one after LoadNodes.
constexpr std::chrono::milliseconds kQuietBeforeLoad{80};
constexpr std::chrono::seconds kGiveUpAfter{30};

// The rows of the first published state that has `count` of them; fewer when none came in time.
qsizetype loadUntilShown(nodes::NodeListController& controller, int count) {
    QEventLoop loop;
    qsizetype shown = 0;
    const engine::Subscription states = controller.states().subscribe([&](const nodes::NodeListState& state) {
        if (state.rows.size() != count) return;
        shown = state.rows.size();
        loop.quit();
    });
    QTimer::singleShot(kGiveUpAfter, &loop, &QEventLoop::quit);
    controller.add(nodes::LoadNodes{});
    loop.exec();
    return shown;
}

} // namespace

void registerLoadNodesPair(NodeListRig& rig, int count, const PairSides& sides) {
    registerPair(
        sides, "LoadNodes", kLoadRounds, kLoadIterations,
        [&rig, count](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                std::unique_ptr<NodeList> list = rig.makeNodeList();
                engine::testing::processEventsFor(kQuietBeforeLoad);
                state.ResumeTiming();
                const qsizetype shown = loadUntilShown(*list->controller, count);
                state.PauseTiming();
                list.reset();
                engine::testing::drainEvents();
                state.ResumeTiming();
                if (shown != count) {
                    state.SkipWithError("no state with every node was published");
                    break;
                }
            }
        },
        [&rig, count](benchmark::State& state) {
            QList<db::OutboundHandler> rows;
            for (auto _ : state) {
                state.PauseTiming();
                rows.clear();  // freed outside the time, as the node list's rows are
                state.ResumeTiming();
                rows = engine::testing::runTask(rig.repository().getHandlers());
                if (rows.size() != count) {
                    state.SkipWithError("wrong row count");
                    break;
                }
            }
        });
}

} // namespace bench
