// One subscription of 20,000 share links (a Base64 body of about 6 MB from a loopback HTTP
// server): updated through the development core into the app's file, then the node list's reload
// and the country lookup of the new nodes, with the nodes page shown and painted, beside the
// development core's decoder called in this process on the same body plus a raw SQLite insert of
// the same rows, in one run. Goals: the rows shown within 2 times the baseline, the event loop's
// longest stall under 50 ms while the update and its lookup run, and under 0.5 s of the UI
// thread's CPU for the lookup.
// A second subscription's nodes point at a listener that takes connections and never answers:
// its rows must show as fast, and the window stay responsive while their rechecks wait.

#include "IdleWait.h"
#include "LoopLateness.h"
#include "NodeListRig.h"
#include "PageWindow.h"
#include "ProbeListeners.h"

#include "ShareLinkDecoder.h"

#include "ResultWriter.h"
#include "SubscriptionAutoUpdater.h"
#include "SubscriptionResults.h"

#include "AppDatabase.h"
#include "Connection.h"
#include "LocalHttpServer.h"
#include "RatioReporter.h"
#include "RunTask.h"
#include "Statement.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>
#include <ctime>

namespace {

constexpr double kUpdateGoal = 2.0;
constexpr double kLatenessGoalMs = 50;
constexpr int kLinks = 20000;
constexpr int kRounds = 5;
constexpr int kIterations = 1;
constexpr std::int64_t kSubscriptionId = 1;
constexpr std::int64_t kSilentSubscriptionId = 2;
// The core's probe waits this long for a first byte that never comes.
constexpr int kProbeTimeoutMs = 3000;
// How long the loop is watched while every place of the pool waits on a silent node.
constexpr std::chrono::milliseconds kWaitingWindow{2000};
// Watched after the lookup's last write, for the reading of the rows that ends it.
constexpr std::chrono::milliseconds kSettling{500};

// Trojan links over TLS of about 220 bytes at the port given: 1, where nothing listens, ends
// the rechecks of the country lookup at once.
QByteArray subscriptionBody(std::uint16_t port) {
    // The port goes in first and by concatenation: the path's "%2F" must stay as it is.
    const QString link = QStringLiteral("trojan://password-%1-0123456789abcdef@127.0.0.1:") + QString::number(port) +
                         QStringLiteral("?security=tls&sni=edge-%1.cdn.example.com&type=ws&host=edge-%1.cdn.example.com"
                                        "&path=%2Fws%2F%1&fp=chrome#Node%20%1%20Tokyo%20Premium");
    QStringList lines;
    lines.reserve(kLinks);
    for (int i = 0; i < kLinks; ++i) lines << link.arg(i);
    return lines.join(QLatin1Char('\n')).toUtf8().toBase64();
}

// The root view as a benchmark sees it: results are kept, nothing is drawn.
class KeptResults final : public nodes::SubscriptionResults {
public:
    std::optional<settings::AppLocalizations> localizations() const override {
        return settings::AppLocalizations(settings::Language::en);
    }
    void showResult(const QString& text, const QString&, nodes::SubscriptionFailures, std::chrono::milliseconds) override {
        result = text;
    }
    void showMessage(const QString& text) override { result = text; }
    QString result;
};

// CPU time of the calling thread: here the UI thread, where the window would have to run.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void clearNodes(bench::NodeListRig& rig) {
    engine::testing::runTask(rig.stack().database().run(
        [](db::Connection& connection) { connection.exec(QStringLiteral("DELETE FROM outbound_handlers")); }));
}

// The development core's decoder on the same body, in this process, each node written as it
// comes as the core writes a new subscription's rows, in one transaction: what the update does
// in the core without the fetch, the comparison with the stored rows and the call.
bench::BenchBody decodeAndInsert(bench::NodeListRig& rig, const QByteArray& body) {
    return [&rig, &body](benchmark::State& state) {
        for (auto _ : state) {
            std::size_t inserted = 0;
            const auto write = [&body, &inserted](db::Connection& connection) {
                connection.exec(QStringLiteral("BEGIN"));
                db::Statement insert = connection.prepare(QStringLiteral(
                    "INSERT INTO outbound_handlers (selected, country_code, sni, ok, server_ip, config, sub_id) "
                    "VALUES (0, '', '', 0, '', ?, ?)"));
                x::HandlerConfig config;
                std::string bytes;
                devcore::sharelinks::ShareLinkDecoder::decode(
                    std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                    devcore::sharelinks::ShareLinkDecoder::kMaxReplyBytes, [](std::string_view) {},
                    [&](x::OutboundHandlerConfig&& node) {
                        *config.mutable_outbound() = std::move(node);
                        bytes = config.SerializeAsString();
                        insert.bindBlob(1, std::string_view(bytes));
                        insert.bindInt(2, kSubscriptionId);
                        insert.run();
                        insert.reset();
                        ++inserted;
                    });
                connection.exec(QStringLiteral("COMMIT"));
            };
            engine::testing::runTask(rig.stack().database().run(write));
            state.PauseTiming();
            clearNodes(rig);
            state.ResumeTiming();
            if (inserted != kLinks) {
                state.SkipWithError("the decoder lost links");
                break;
            }
        }
    };
}

// The nodes page over the list, shown and painted with the rows stored now, as the window shows
// it while a subscription updates: the stall probes take in its model's work and its paints.
std::unique_ptr<bench::PageWindow> shownPage(bench::NodeListRig& rig, bench::NodeList& list) {
    auto window = std::make_unique<bench::PageWindow>(*list.controller, rig.repository());
    engine::testing::runTask(list.controller->run(nodes::LoadNodes{}));
    engine::testing::processEventsFor(std::chrono::milliseconds(100));
    window->paintTable();
    return window;
}

// Until the rows are shown and every place of the pool waits on a silent node; then the loop
// is watched for a while, the list goes (its waiting rechecks cancelled) and the rows with it.
void registerSilentPair(bench::NodeListRig& rig, nodes::SubscriptionAutoUpdater& updater, KeptResults& results,
                        const QByteArray& body, bench::LoopLateness& waiting, const bench::PairSides& sides) {
    bench::registerPair(
        sides, "SilentNodes20000", kRounds, kIterations,
        [&](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
                auto window = shownPage(rig, *list);
                engine::Subscription forward = updater.listen([&rig] { rig.stack().subscriptions.announceUpdate(); });
                results.result.clear();
                state.ResumeTiming();
                engine::testing::runTask(updater.updateOneSubscription(kSilentSubscriptionId));
                const bool shown = bench::waitOnLoopUntil(
                    [&] {
                        return list->controller->state().rows.size() == kLinks &&
                               list->pool->inFlight() == list->pool->size();
                    },
                    std::chrono::seconds(300));
                state.PauseTiming();
                const std::size_t firstTick = waiting.ticks();
                const double cpuBefore = threadCpuSeconds();
                waiting.start();
                bench::waitOnLoopUntil([] { return false; }, kWaitingWindow);
                waiting.stop();
                state.counters["waiting_ui_cpu_s"] = threadCpuSeconds() - cpuBefore;
                state.counters["waiting_stall_ms"] = waiting.maxMs(firstTick);
                state.counters["still_waiting"] = static_cast<double>(list->pool->inFlight());
                forward.reset();
                window.reset();
                list.reset();
                clearNodes(rig);
                engine::testing::drainEvents();
                state.ResumeTiming();
                if (!shown) {
                    state.SkipWithError("the rows or their rechecks did not come");
                    break;
                }
            }
        },
        decodeAndInsert(rig, body));
}

void registerUpdatePair(bench::NodeListRig& rig, nodes::SubscriptionAutoUpdater& updater, KeptResults& results,
                        const QByteArray& body, bench::LoopLateness& lateness, const bench::PairSides& sides) {
    bench::registerPair(
        sides, "Subscription20000", kRounds, kIterations,
        [&](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
                engine::testing::runTask(list->controller->run(nodes::LoadNodes{}));
                auto window = shownPage(rig, *list);
                // The program's node list hears of the update through the updater.
                engine::Subscription forward = updater.listen([&rig] { rig.stack().subscriptions.announceUpdate(); });
                results.result.clear();
                const std::size_t firstTick = lateness.ticks();
                lateness.start();
                state.ResumeTiming();
                QElapsedTimer elapsed;
                elapsed.start();
                const double cpuAtStart = threadCpuSeconds();
                engine::testing::runTask(updater.updateOneSubscription(kSubscriptionId));
                const double answeredSeconds = elapsed.elapsed() / 1000.0;
                const bool shown = bench::waitOnLoopUntil(
                    [&] { return list->controller->state().rows.size() == kLinks; }, std::chrono::seconds(300));
                // The pair compares the rows being shown; the lookup that follows is watched apart.
                state.PauseTiming();
                const double shownSeconds = elapsed.elapsed() / 1000.0;
                const double cpuAtShown = threadCpuSeconds();
                bool poolWasBusy = false;
                const bool looked = bench::waitOnLoopUntil(
                    [&] {
                        poolWasBusy = poolWasBusy || list->pool->inFlight() > 0 || list->pool->waiting() > 0;
                        return poolWasBusy && list->pool->inFlight() == 0 && list->pool->waiting() == 0;
                    },
                    std::chrono::seconds(300));
                engine::testing::runTask(list->rechecks->results().flush());
                // The lookup's last step, the shown rows read again, comes after its last write.
                bench::waitOnLoopUntil([] { return false; }, kSettling);
                const double cpuAtEnd = threadCpuSeconds();
                const bool done = shown && looked;
                // Where the time goes: the core's answer, the list showing the rows, then the lookup.
                state.counters["answered_s"] = answeredSeconds;
                state.counters["shown_s"] = shownSeconds;
                state.counters["lookup_s"] = elapsed.elapsed() / 1000.0 - shownSeconds - kSettling.count() / 1000.0;
                // The UI thread's CPU over the whole run, and over the country lookup that
                // follows the rows being shown.
                state.counters["ui_cpu_s"] = cpuAtEnd - cpuAtStart;
                state.counters["lookup_ui_cpu_s"] = cpuAtEnd - cpuAtShown;
                lateness.stop();
                state.counters["stall_ms"] = lateness.maxMs(firstTick);
                state.counters["stall_at_s"] = lateness.maxAtMs(firstTick) / 1000.0;
                const bool complete = done && !results.result.isEmpty();
                forward.reset();
                engine::testing::processEventsFor(std::chrono::milliseconds(300));
                window.reset();
                list.reset();
                clearNodes(rig);
                engine::testing::drainEvents();
                state.ResumeTiming();
                if (!complete) {
                    state.SkipWithError("the list does not show every node of the subscription");
                    break;
                }
            }
        },
        decodeAndInsert(rig, body));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::NodeListRig rig;
    engine::testing::LocalHttpServer server;
    const bench::ProbeListeners silent(0, 1, std::chrono::milliseconds(1));
    rig.stack().devcore().configure(QJsonObject{
        {QStringLiteral("handlerUsableProbe"),
         QJsonObject{{QStringLiteral("mode"), QStringLiteral("firstByte")},
                     {QStringLiteral("timeoutMs"), kProbeTimeoutMs}}}});
    const QByteArray body = subscriptionBody(1);
    const QByteArray silentBody = subscriptionBody(silent.ports().front());
    server.serve(QStringLiteral("/sub"), {200, body});
    server.serve(QStringLiteral("/silent"), {200, silentBody});
    for (const auto& [id, path] : {std::pair{kSubscriptionId, "/sub"}, std::pair{kSilentSubscriptionId, "/silent"}}) {
        const QString link = server.url(QString::fromLatin1(path)).toString();
        engine::testing::runTask(rig.stack().database().run([id, link](db::Connection& connection) {
            db::Statement insert = connection.prepare(
                QStringLiteral("INSERT INTO subscriptions (id, name, link, last_update, last_success_update) "
                               "VALUES (?, 'bench', ?, 0, 0)"));
            insert.bindInt(1, id);
            insert.bindText(2, link);
            insert.run();
        }));
    }
    std::printf("subscription body: %d links, %lld bytes of Base64\n", kLinks, static_cast<long long>(body.size()));

    KeptResults results;
    engine::SystemClock clock;
    // Never follows a tunnel: it schedules nothing of its own.
    nodes::SubscriptionAutoUpdater updater(nodes::SubscriptionAutoUpdaterServices{
        rig.stack().apiClient(), rig.stack().database(), rig.repository(), rig.stack().settings(), clock, results});
    bench::LoopLateness lateness;
    const bench::PairSides sides{"update", "decode+insert"};
    registerUpdatePair(rig, updater, results, body, lateness, sides);
    bench::LoopLateness waiting;
    registerSilentPair(rig, updater, results, silentBody, waiting, sides);
    // The floor: the same probe over an idle loop of this machine.
    bench::LoopLateness idle;
    idle.start();
    bench::waitOnLoopUntil([] { return false; }, std::chrono::seconds(3));
    idle.stop();
    std::printf("idle event loop: %zu ticks, p99 lateness %.1f ms, longest stall %.1f ms\n", idle.ticks(),
                idle.percentileMs(0.99), idle.maxMs());
    bench::RatioReporter reporter(sides, kUpdateGoal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double p99 = lateness.percentileMs(0.99);
    const double longest = lateness.maxMs();
    std::printf("event loop during the updates: %zu ticks, p99 lateness %.1f ms, longest stall %.1f ms "
                "(goal < %.0f ms throughout): %s\n",
                lateness.ticks(), p99, longest, kLatenessGoalMs, longest < kLatenessGoalMs ? "met" : "missed");
    const double waitingLongest = waiting.maxMs();
    std::printf("event loop while rechecks wait on silent nodes: %zu ticks, p99 lateness %.1f ms, longest stall "
                "%.1f ms (goal < %.0f ms): %s\n",
                waiting.ticks(), waiting.percentileMs(0.99), waitingLongest, kLatenessGoalMs,
                waitingLongest < kLatenessGoalMs ? "met" : "missed");
    benchmark::Shutdown();
    return 0;
}
