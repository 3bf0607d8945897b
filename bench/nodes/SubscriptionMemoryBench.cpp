// The memory one subscription update takes in the client's process, where the development core
// runs too: a body of 2,000,000 short lines that are no links (12 MB) and one of 120,000 short
// SOCKS links, each fetched from a loopback server, decoded, written and answered, the result on
// the root view's snack bars, under the allocator settings the client runs with. Prints the
// resident size before, the peak during the update, and the resident size with the result shown
// and once the user closed it.
// Goal: the peak above the start stays within a small multiple of the body (kPeakGoal), and
// what is left after the update is within one body size of the start.

#include "NodeListRig.h"

#include "RootSubscriptionResults.h"
#include "SubscriptionAutoUpdater.h"

#include "Connection.h"
#include "LanguageController.h"
#include "LocalHttpServer.h"
#include "MemoryProbe.h"
#include "RunTask.h"
#include "SnackBarQueue.h"
#include "Statement.h"
#include "TestSupport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double kPeakGoal = 8.0;

struct BodyCase {
    const char* name;
    std::int64_t subscriptionId;
    QByteArray body;
    int nodes;  // expected to be stored
};

QByteArray shortLines(int count) {
    QByteArray body;
    body.reserve(count * 6);
    for (int i = 0; i < count; ++i) body += QByteArray::number(10000 + i % 90000) + '\n';
    return body;
}

QByteArray socksLinks(int count) {
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "socks://127.0.0.1:" + QByteArray::number(1 + i % 60000) + "#n" + QByteArray::number(i) + '\n';
    return body;
}

double megabytes(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void runCase(benchmark::State& state, bench::NodeListRig& rig, nodes::SubscriptionAutoUpdater& updater,
             settings::SnackBarQueue& snackBars, const BodyCase& c) {
    for (auto _ : state) {
        bench::trimHeap();
        const bench::MemorySample before = bench::sampleMemory();
        bench::resetPeakRss();
        engine::testing::runTask(updater.updateOneSubscription(c.subscriptionId));
        // Detached work of the answer (the result shown, live queries) ends.
        engine::testing::processEventsFor(std::chrono::milliseconds(500));
        const bench::MemorySample after = bench::sampleMemory();
        const bool shown = snackBars.current().has_value();
        // A result with failed lines stays until the user closes it, after its time; with it go
        // the failed lines its action would show.
        engine::testing::processEventsFor(nodes::SubscriptionResults::kResultDuration + std::chrono::milliseconds(500));
        snackBars.hideCurrent();
        engine::testing::processEventsFor(std::chrono::milliseconds(500));
        const bench::MemorySample gone = bench::sampleMemory();
        const auto countRows = [id = c.subscriptionId](db::Connection& connection) {
            db::Statement count =
                connection.prepare(QStringLiteral("SELECT count(*) FROM outbound_handlers WHERE sub_id = ?"));
            count.bindInt(1, id);
            count.step();
            return count.columnInt(0);
        };
        const auto stored = engine::testing::runTask(rig.stack().database().run(countRows));
        const double body = megabytes(static_cast<std::size_t>(c.body.size()));
        const double peak = megabytes(after.peakRss) - megabytes(before.rss);
        const double left = megabytes(gone.rss) - megabytes(before.rss);
        state.counters["body_MB"] = body;
        state.counters["rss_before_MB"] = megabytes(before.rss);
        state.counters["peak_MB"] = megabytes(after.peakRss);
        state.counters["rss_after_MB"] = megabytes(after.rss);
        state.counters["rss_bar_gone_MB"] = megabytes(gone.rss);
        std::printf("%s: body %.1f MB; resident %.0f MB before, peak %.0f MB (+%.0f MB, %.1f times the body, goal %.0f), "
                    "%.0f MB with the result shown (+%.0f MB), %.0f MB once it was closed (+%.0f MB, goal within one body): %s\n",
                    c.name, body, megabytes(before.rss), megabytes(after.peakRss), peak, peak / body, kPeakGoal,
                    megabytes(after.rss), megabytes(after.rss) - megabytes(before.rss), megabytes(gone.rss), left,
                    (peak <= kPeakGoal * body && left <= body) ? "met" : "missed");
        if (stored != c.nodes || !shown) {
            state.SkipWithError("the update did not store the subscription's nodes");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::runWithClientAllocator(argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::NodeListRig rig;
    engine::testing::LocalHttpServer server;
    const std::vector<BodyCase> cases = {
        {"ShortLines2000000", 1, shortLines(2'000'000), 0},
        {"SocksLinks120000", 2, socksLinks(120'000), 120'000},
    };
    for (const BodyCase& c : cases) {
        const QString path = QStringLiteral("/sub%1").arg(c.subscriptionId);
        server.serve(path, {200, c.body});
        const QString link = server.url(path).toString();
        engine::testing::runTask(rig.stack().database().run([link, id = c.subscriptionId](db::Connection& connection) {
            db::Statement insert = connection.prepare(
                QStringLiteral("INSERT INTO subscriptions (id, name, link, last_update, last_success_update) "
                               "VALUES (?, 'bench', ?, 0, 0)"));
            insert.bindInt(1, id);
            insert.bindText(2, link);
            insert.run();
        }));
    }
    engine::SystemClock clock;
    // The root view's results, on snack bars nothing draws.
    settings::SnackBarQueue snackBars(clock);
    snackBars.attachHost();
    const settings::LanguageController language(rig.stack().settings(), {QStringLiteral("en")});
    nodes::RootSubscriptionResults results(snackBars, language);
    // Never follows a tunnel: it schedules nothing of its own.
    nodes::SubscriptionAutoUpdater updater(nodes::SubscriptionAutoUpdaterServices{
        rig.stack().apiClient(), rig.stack().database(), rig.repository(), rig.stack().settings(), clock, results});
    for (const BodyCase& c : cases)
        benchmark::RegisterBenchmark(c.name, [&rig, &updater, &snackBars, &c](benchmark::State& state) {
            runCase(state, rig, updater, snackBars, c);
        })->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
