// One subscription of 20,000 share links (a Base64 body of about 6 MB from a loopback HTTP
// server): updated through the development core into the app's file, then the node list's reload
// and the country lookup of the new nodes, beside the core's decoder plus a raw SQLite insert of
// the same rows, in one run. Goals: at most 2 times the baseline, and a p99 lateness of the
// event loop under 50 ms while the update runs.

#include "IdleWait.h"
#include "LoopLateness.h"
#include "NodeListRig.h"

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
#include "XApiClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr double kUpdateGoal = 2.0;
constexpr double kLatenessGoalMs = 50;
constexpr int kLinks = 20000;
constexpr int kRounds = 5;
constexpr int kIterations = 1;
constexpr std::int64_t kSubscriptionId = 1;

// Trojan links over TLS of about 220 bytes, at 127.0.0.1:1 where nothing listens, so the
// rechecks of the country lookup end at once.
QByteArray subscriptionBody() {
    QStringList lines;
    lines.reserve(kLinks);
    for (int i = 0; i < kLinks; ++i)
        lines << QStringLiteral("trojan://password-%1-0123456789abcdef@127.0.0.1:1?security=tls"
                                "&sni=edge-%1.cdn.example.com&type=ws&host=edge-%1.cdn.example.com"
                                "&path=%2Fws%2F%1&fp=chrome#Node%20%1%20Tokyo%20Premium")
                     .arg(i);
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

// The decoder's nodes, written as the core writes a subscription's rows, in one transaction.
void insertRaw(db::Connection& connection, const x::api::DecodeResponse& decoded) {
    connection.exec(QStringLiteral("BEGIN"));
    db::Statement insert = connection.prepare(
        QStringLiteral("INSERT INTO outbound_handlers (selected, country_code, sni, ok, server_ip, config, sub_id) "
                       "VALUES (0, '', ?, 0, '', ?, ?)"));
    x::HandlerConfig config;
    std::string bytes;
    for (const x::OutboundHandlerConfig& handler : decoded.handlers()) {
        *config.mutable_outbound() = handler;
        bytes = config.SerializeAsString();
        insert.bindText(1, QString());
        insert.bindBlob(2, std::string_view(bytes));
        insert.bindInt(3, kSubscriptionId);
        insert.run();
        insert.reset();
    }
    connection.exec(QStringLiteral("COMMIT"));
}

void registerUpdatePair(bench::NodeListRig& rig, nodes::SubscriptionAutoUpdater& updater, KeptResults& results,
                        const QString& body, bench::LoopLateness& lateness, const bench::PairSides& sides) {
    bench::registerPair(
        sides, "Subscription20000", kRounds, kIterations,
        [&](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                std::unique_ptr<bench::NodeList> list = rig.makeNodeList();
                engine::testing::runTask(list->controller->run(nodes::LoadNodes{}));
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
                double shownSeconds = 0;
                double cpuAtShown = 0;
                bool poolWasBusy = false;
                const bool done = bench::waitOnLoopUntil(
                    [&] {
                        const bool shown = list->controller->state().rows.size() == kLinks;
                        if (shown && shownSeconds == 0) {
                            shownSeconds = elapsed.elapsed() / 1000.0;
                            cpuAtShown = threadCpuSeconds();
                        }
                        poolWasBusy = poolWasBusy || list->pool->inFlight() > 0 || list->pool->waiting() > 0;
                        return shown && poolWasBusy && list->pool->inFlight() == 0 && list->pool->waiting() == 0;
                    },
                    std::chrono::seconds(300));
                engine::testing::runTask(list->rechecks->results().flush());
                const double cpuAtEnd = threadCpuSeconds();
                state.PauseTiming();
                // Where the time goes: the core's answer, the list showing the rows, then the lookup.
                state.counters["answered_s"] = answeredSeconds;
                state.counters["shown_s"] = shownSeconds;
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
        [&](benchmark::State& state) {
            for (auto _ : state) {
                const x::api::DecodeResponse decoded = engine::testing::runTask(rig.stack().apiClient().decode(body));
                const auto write = [&decoded](db::Connection& connection) { insertRaw(connection, decoded); };
                engine::testing::runTask(rig.stack().database().run(write));
                state.PauseTiming();
                const bool complete = decoded.handlers_size() == kLinks;
                clearNodes(rig);
                state.ResumeTiming();
                if (!complete) {
                    state.SkipWithError("the decoder lost links");
                    break;
                }
            }
        });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::NodeListRig rig;
    engine::testing::LocalHttpServer server;
    const QByteArray body = subscriptionBody();
    server.serve(QStringLiteral("/sub"), {200, body});
    const QString link = server.url(QStringLiteral("/sub")).toString();
    engine::testing::runTask(rig.stack().database().run([link](db::Connection& connection) {
        db::Statement insert = connection.prepare(
            QStringLiteral("INSERT INTO subscriptions (id, name, link, last_update, last_success_update) "
                           "VALUES (?, 'bench', ?, 0, 0)"));
        insert.bindInt(1, kSubscriptionId);
        insert.bindText(2, link);
        insert.run();
    }));
    std::printf("subscription body: %d links, %lld bytes of Base64\n", kLinks, static_cast<long long>(body.size()));

    KeptResults results;
    engine::SystemClock clock;
    // Never follows a tunnel: it schedules nothing of its own.
    nodes::SubscriptionAutoUpdater updater(nodes::SubscriptionAutoUpdaterServices{
        rig.stack().apiClient(), rig.stack().database(), rig.repository(), rig.stack().settings(), clock, results});
    bench::LoopLateness lateness;
    const bench::PairSides sides{"update", "decode+insert"};
    // Lives as long as the benchmarks that decode it.
    const QString bodyText = QString::fromLatin1(body);
    registerUpdatePair(rig, updater, results, bodyText, lateness, sides);
    bench::RatioReporter reporter(sides, kUpdateGoal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double p99 = lateness.percentileMs(0.99);
    const double longest = lateness.maxMs();
    std::printf("event loop during the updates: %zu ticks, p99 lateness %.1f ms, longest stall %.1f ms "
                "(goal < %.0f ms throughout): %s\n",
                lateness.ticks(), p99, longest, kLatenessGoalMs, longest < kLatenessGoalMs ? "met" : "missed");
    benchmark::Shutdown();
    return 0;
}
