// The geo fallback's request with 20,000 stored nodes and no reachable mirror: the request's
// encoded size beside how far the process's resident memory rises while it runs and what stays
// after it. Once against the development core in this process, as scripts/run has it, and once
// against core calls that only encode the request, which leaves the client's own share.

#include "GeoStartRounds.h"
#include "MemoryProbe.h"
#include "NodeFixtures.h"
#include "SizedGeoCalls.h"

#include "DevcoreStack.h"
#include "FileDownloader.h"
#include "HttpDownload.h"
#include "NodeDownload.h"
#include "OutboundRepository.h"
#include "RepositoryFallbackNodes.h"
#include "RunTask.h"
#include "XApiClient.h"
#include "XApiGeoCoreCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

// An address nothing listens on, so the plain download fails at once and the fallback runs.
QUrl unreachableUrl(const QString& path) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

void storeNodes(db::AppDatabase& database, int count) {
    QList<db::OutboundHandler> rows;
    for (db::OutboundHandler& node : bench::makeNodes(count)) rows.push_back(std::move(node));
    db::OutboundRepository repository(database);
    engine::testing::runTask(repository.addHandlersToGroup(std::move(rows), QStringLiteral("default")));
}

// Lets the core's last replies and threads finish, so what is measured after is what stays.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
}

double megabytes(std::size_t later, std::size_t earlier) {
    return (static_cast<double>(later) - static_cast<double>(earlier)) / kMegabyte;
}

// One request per round. The kernel's peak is exact only for the first round: later ones reuse
// pages the allocator kept, so the heap in use when the request is handed over is shown beside.
// What the first round keeps resident is the database worker's arena: glibc's malloc_trim does
// not shrink a thread arena's top, and the next read reuses it.
void measureFallback(benchmark::State& state, core::FileDownloader& downloader, bench::SizedGeoCalls& calls,
                     const QUrl& url, const QString& dest) {
    bench::MemorySample before;
    bench::MemorySample after;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        bench::trimHeap();  // slack from the setup or an earlier round would hide the growth
        before = bench::sampleMemory();
        bench::resetPeakRss();
        state.ResumeTiming();
        try {
            engine::testing::runTask(downloader.download(url, dest));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        state.PauseTiming();
        settle();
        after = bench::sampleMemory();
        state.ResumeTiming();
    }
    if (calls.lastRequestNodes != static_cast<std::size_t>(bench::kNodeCount)) {
        state.SkipWithError("the request does not carry every stored node");
        return;
    }
    state.counters["nodes"] = static_cast<double>(calls.lastRequestNodes);
    state.counters["request_MB"] = megabytes(calls.lastRequestBytes, 0);
    state.counters["heap_at_send_MB"] = megabytes(calls.heapInUseAtRequest, before.heapInUse);
    state.counters["rss_at_send_MB"] = megabytes(calls.rssAtRequest, before.rss);
    state.counters["peak_rss_MB"] = megabytes(after.peakRss, before.rss);
    state.counters["kept_rss_MB"] = megabytes(after.rss, before.rss);
    state.counters["kept_heap_MB"] = megabytes(after.heapInUse, before.heapInUse);
}

// What the core would hold if it decoded the request whole: the request's bytes as received and
// every node decoded. The core reads the request's nodes as it tries them instead, so the channel
// floor below stays under this.
void measureWholeDecode(benchmark::State& state, const std::string& wire) {
    bench::MemorySample before;
    bench::MemorySample after;
    int nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::trimHeap();
        before = bench::sampleMemory();
        bench::resetPeakRss();
        state.ResumeTiming();
        {
            const std::string received = wire;
            x::api::DownloadRequest request;
            if (!request.ParseFromString(received)) {
                state.SkipWithError("unreadable request");
                return;
            }
            nodes = request.handlers_size();
            after = bench::sampleMemory();
        }
    }
    state.counters["nodes"] = nodes;
    state.counters["peak_rss_MB"] = megabytes(after.peakRss, before.rss);
    state.counters["held_heap_MB"] = megabytes(after.heapInUse, before.heapInUse);
}

// The floor of a fallback over the channel: the same encoded request, copied as the client makes
// it, sent to the core, which reads it and answers from its loopback downloads. Every client and
// core hold this much while such a request is under way: the bytes on the client's side, gRPC's
// buffers on both, and what the core reads of them. Rounds as a start's, median and spread.
void measureChannelFloor(benchmark::State& state, core::XApiClient& client, const std::string& wire) {
    std::vector<double> peaks;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            settle();
            bench::trimHeap();
            const bench::MemorySample before = bench::sampleMemory();
            bench::resetPeakRss();
            try {
                engine::testing::runTask(client.download({std::make_shared<const std::string>(wire)}));
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                return;
            }
            settle();
            peaks.push_back(megabytes(bench::sampleMemory().peakRss, before.rss));
        }
    }
    std::sort(peaks.begin(), peaks.end());
    state.counters["peak_MB"] = peaks[peaks.size() / 2];
    state.counters["peak_spread_MB"] = peaks.back() - peaks.front();
}

} // namespace

int main(int argc, char** argv) {
    bench::runWithClientAllocator(argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir support;
    {
        core::testing::DevcoreStack stack(QStringLiteral(DEVCORE_LIBRARY_PATH), support.path());
        engine::testing::runTask(stack.start());
        storeNodes(stack.database(), bench::kNodeCount);

        const QUrl url = unreachableUrl(QStringLiteral("/geosite.dat"));
        const QString dest = QDir(support.path()).filePath(QStringLiteral("geosite.dat"));
        // A start's mirrors: the core reaches neither file's first one, only its second.
        const bench::GeoStartSetup start{
            support.path(),
            {unreachableUrl(QStringLiteral("/cdn/geosite.dat")), unreachableUrl(QStringLiteral("/release/geosite.dat"))},
            {unreachableUrl(QStringLiteral("/cdn/geoip.dat")), unreachableUrl(QStringLiteral("/release/geoip.dat"))}};
        stack.devcore().configure(QJsonObject{
            {QStringLiteral("downloads"),
             QJsonObject{{url.toString(), QStringLiteral("geo data")},
                         {start.geositeMirrors[1].toString(), QStringLiteral("geosite through a node")},
                         {start.geoIpMirrors[1].toString(), QStringLiteral("geoip through a node")}}}});

        // The first plain download loads the network backends: not the fallback's cost.
        const std::optional<engine::AppError> plainFailure = engine::testing::failureOf(core::downloadToFile(url, dest));
        if (!plainFailure) {
            std::fputs("the plain download was expected to fail\n", stderr);
            return 1;
        }

        host::RepositoryFallbackNodes nodes(stack.database());
        core::XApiGeoCoreCalls devcoreCalls(stack.apiClient());
        bench::SizedGeoCalls throughDevcore(devcoreCalls);
        core::FileDownloader devcoreDownloader(nodes, throughDevcore);
        bench::EncodeOnlyGeoCalls encodeOnly;
        bench::SizedGeoCalls throughEncodeOnly(encodeOnly);
        core::FileDownloader clientDownloader(nodes, throughEncodeOnly);

        // Each round is one request; its memory, not its time, is the point.
        benchmark::RegisterBenchmark("GeoFallback/clientOnly", [&](benchmark::State& state) {
            measureFallback(state, clientDownloader, throughEncodeOnly, url, dest);
        })->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("GeoFallback/devcore", [&](benchmark::State& state) {
            measureFallback(state, devcoreDownloader, throughDevcore, url, dest);
        })->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

        // A whole start's geo step, both files at once over both mirrors, beside one with the files.
        benchmark::RegisterBenchmark("GeoStart/clientOnly", [&](benchmark::State& state) {
            measureGeoStart(state, clientDownloader, stack.apiClient(), start);
        })->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("GeoStart/devcore", [&](benchmark::State& state) {
            measureGeoStart(state, devcoreDownloader, stack.apiClient(), start);
        })->Iterations(1)->Unit(benchmark::kMillisecond);

        // Encoded once here, as the downloader encodes it; only the core's decoding is measured.
        const std::string wire = [&] {
            return core::NodeDownload{url.toString().toStdString(), dest.toStdString(),
                                      engine::testing::runTask(nodes.usableNodesFastestFirst())}
                .wire();
        }();
        bench::trimHeap();
        benchmark::RegisterBenchmark("GeoFallback/wholeDecode", [&](benchmark::State& state) {
            measureWholeDecode(state, wire);
        })->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("GeoFallback/channelFloor", [&](benchmark::State& state) {
            measureChannelFloor(state, stack.apiClient(), wire);
        })->Iterations(1)->Unit(benchmark::kMillisecond);

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        settle();
    }
    return 0;
}
