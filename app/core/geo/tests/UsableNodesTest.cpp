#include "AppError.h"
#include "FallbackNodeSource.h"
#include "FileDownloader.h"
#include "GeoCoreCalls.h"
#include "LocalHttpServer.h"
using engine::testing::LocalHttpServer;
#include "TaskFailure.h"
#include "TestDoubles.h"
#include "UsableNodes.h"
#include "ZipWriter.h"

#include "AppDatabase.h"
#include "DatabaseEnvironment.h"
#include "OutboundRepository.h"
#include "RunTask.h"

#include <QTemporaryDir>

#include <QCoroTimer>

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <cstddef>
#include <string>
#include <vector>

using namespace core;
using namespace core::testing;

namespace {

// The stored nodes as the program hands them to the downloader.
class DatabaseNodes final : public FallbackNodeSource {
public:
    explicit DatabaseNodes(db::AppDatabase& database) : m_database(database) {}
    QCoro::Task<EncodedNodes> usableNodesFastestFirst() override {
        return core::usableNodesFastestFirst(m_database);
    }

private:
    db::AppDatabase& m_database;
};

std::size_t heapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// A core that notes the heap in use when the request reaches it and keeps nothing of it.
class HeapWitnessCore final : public GeoCoreCalls {
public:
    QCoro::Task<x::api::DownloadResponse> download(NodeDownload download) override {
        heapAtCall = heapInUse();
        const x::api::DownloadRequest request = download.message();
        requestSpace = request.SpaceUsedLong();
        nodes = request.handlers_size();
        writeFile(QString::fromStdString(request.dest()), "via nodes");
        co_return x::api::DownloadResponse();
    }
    QCoro::Task<> processGeoFiles() override { co_return; }

    std::size_t heapAtCall = 0;
    std::size_t requestSpace = 0;
    int nodes = 0;
};

// Fails every request for a CDN address, as when the core cannot reach it through any node,
// and notes the nodes each request carried.
class SharingWitnessCore final : public GeoCoreCalls {
public:
    QCoro::Task<x::api::DownloadResponse> download(NodeDownload download) override {
        seen.push_back(download.nodes);
        const int open = ++inFlight;
        mostAtOnce = std::max(mostAtOnce, open);
        std::chrono::milliseconds pause(20);  // the other file's request would arrive meanwhile
        co_await QCoro::sleepFor(pause);
        --inFlight;
        if (download.url.find("/cdn/") != std::string::npos) throw engine::AppError(QStringLiteral("no route"), 14);
        writeFile(QString::fromStdString(download.dest), "via nodes");
        co_return x::api::DownloadResponse();
    }
    QCoro::Task<> processGeoFiles() override { co_return; }

    std::vector<std::weak_ptr<const std::string>> seen;
    int inFlight = 0;
    int mostAtOnce = 0;
};

class CountingNodes final : public FallbackNodeSource {
public:
    explicit CountingNodes(FallbackNodeSource& inner) : m_inner(inner) {}
    QCoro::Task<EncodedNodes> usableNodesFastestFirst() override {
        ++reads;
        return m_inner.usableNodesFastestFirst();
    }
    int reads = 0;

private:
    FallbackNodeSource& m_inner;
};

QCoro::Task<> bothOf(QCoro::Task<> first, QCoro::Task<> second) {
    std::exception_ptr failure;
    try {
        co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await std::move(second);
    if (failure) std::rethrow_exception(failure);
}

std::string tagOf(const x::HandlerConfig& handler) {
    return handler.has_chain() ? handler.chain().tag() : handler.outbound().tag();
}

// Row ids follow the order stored; speed rises with it, and every tenth node failed its test.
QList<db::OutboundHandler> numberedNodes(int count) {
    QList<db::OutboundHandler> rows;
    for (int i = 1; i <= count; ++i) {
        db::OutboundHandler row = db::newOutboundHandler(outboundNamed(QStringLiteral("node %1").arg(i)));
        row.config.mutable_outbound()->set_address("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
        row.speed = i;
        row.ok = i % 10 == 0 ? -1 : 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

// A fallback over a real database file, the plain download refused by a local server.
class UsableNodesTest : public ::testing::Test {
protected:
    void store(QList<db::OutboundHandler> rows) {
        db::OutboundRepository repository(m_database);
        engine::testing::runTask(repository.addHandlersToGroup(std::move(rows), QStringLiteral("default")));
    }
    std::optional<QString> download(GeoCoreCalls& core) {
        FileDownloader downloader(m_nodes, core);
        return failureOf(downloader.download(m_server.url("/geosite.dat"), m_dir.filePath("geosite.dat")));
    }
    // The request the core was given after the plain download failed.
    x::api::DownloadRequest fallbackRequest() {
        RecordingGeoCoreCalls core;
        core.downloadContent = [](const x::api::DownloadRequest&) { return QByteArray("via nodes"); };
        EXPECT_EQ(download(core), std::nullopt);
        EXPECT_EQ(core.downloads.size(), 1u);
        return core.downloads.empty() ? x::api::DownloadRequest() : core.downloads.front();
    }

    QTemporaryDir m_dir;
    db::AppDatabase m_database{m_dir.path(), db::standardEnvironment(m_dir.path())};
    LocalHttpServer m_server;
    DatabaseNodes m_nodes{m_database};
};

TEST_F(UsableNodesTest, FallbackCarriesEveryUsableNodeFastestFirstNamedByRowId) {
    constexpr int kNodes = 20000;
    store(numberedNodes(kNodes));
    std::vector<std::string> expected;
    for (int id = kNodes; id >= 1; --id)
        if (id % 10 != 0) expected.push_back(std::to_string(id));

    const x::api::DownloadRequest request = fallbackRequest();

    std::vector<std::string> tags;
    for (const x::HandlerConfig& handler : request.handlers()) tags.push_back(tagOf(handler));
    ASSERT_EQ(tags.size(), expected.size());
    const auto [got, wanted] = std::mismatch(tags.begin(), tags.end(), expected.begin());
    EXPECT_TRUE(got == tags.end()) << "at " << (got - tags.begin()) << ": " << *got << " for " << *wanted;
    EXPECT_EQ(request.handlers(0).outbound().address(), "10.0.78.31") << "the configuration comes along";
}

TEST_F(UsableNodesTest, ChainsAreNamedByRowIdLikeSingleNodes) {
    x::HandlerConfig chain;
    chain.mutable_chain()->set_tag("relay");
    *chain.mutable_chain()->add_handlers() = outboundNamed(QStringLiteral("hop")).outbound();
    db::OutboundHandler chainRow = db::newOutboundHandler(chain);
    chainRow.speed = 2;
    db::OutboundHandler single = db::newOutboundHandler(outboundNamed(QStringLiteral("single")));
    single.speed = 1;
    store({chainRow, single});

    const x::api::DownloadRequest request = fallbackRequest();

    ASSERT_EQ(request.handlers_size(), 2);
    EXPECT_EQ(request.handlers(0).chain().tag(), "1");
    EXPECT_EQ(request.handlers(0).chain().handlers(0).tag(), "hop") << "only the chain itself is renamed";
    EXPECT_EQ(request.handlers(1).outbound().tag(), "2");
}

TEST_F(UsableNodesTest, FallbackHoldsOneCopyOfTheNodesAndKeepsNoneAfter) {
    store(numberedNodes(5000));
    HeapWitnessCore core;
    ASSERT_EQ(download(core), std::nullopt);  // the first one also fills caches of its own
    const std::size_t before = heapInUse();

    EXPECT_EQ(download(core), std::nullopt);

    ASSERT_EQ(core.nodes, 4500);
    const double held = static_cast<double>(core.heapAtCall) - static_cast<double>(before);
    const double space = static_cast<double>(core.requestSpace);
    // One copy comes to about 1.3 times its SpaceUsedLong (the allocator's own headers); a second
    // one, such as the source's list kept beside the request, to about 2.6.
    EXPECT_LT(held, 1.75 * space) << held << " bytes held for a request of " << space;
    const double kept = static_cast<double>(heapInUse()) - static_cast<double>(before);
    EXPECT_LT(kept, 0.05 * space) << kept << " bytes kept after a request of " << space;
}

TEST_F(UsableNodesTest, FilesFetchedAtOnceShareOneReadOfTheNodesGoToTheCoreInTurnAndDropItAfter) {
    store(numberedNodes(5000));
    CountingNodes nodes(m_nodes);
    SharingWitnessCore core;
    FileDownloader downloader(nodes, core);
    const auto mirrors = [this](const QString& file) {
        return QList<QUrl>{m_server.url("/cdn/" + file), m_server.url("/release/" + file)};
    };

    // A start: both files at once, each over both mirrors, every plain download refused.
    EXPECT_EQ(failureOf(bothOf(downloader.downloadFromMirrors(mirrors("geosite.dat"), m_dir.filePath("geosite.dat")),
                               downloader.downloadFromMirrors(mirrors("geoip.dat"), m_dir.filePath("geoip.dat")))),
              std::nullopt);

    EXPECT_EQ(nodes.reads, 1);
    EXPECT_EQ(core.mostAtOnce, 1) << "the core decodes the nodes of one request at a time";
    ASSERT_EQ(core.seen.size(), 4u);
    for (const std::weak_ptr<const std::string>& held : core.seen) {
        EXPECT_FALSE(held.owner_before(core.seen.front()) || core.seen.front().owner_before(held))
            << "every request carries the same encoded nodes";
        EXPECT_TRUE(held.expired()) << "nothing holds the nodes once the downloads ended";
    }
    EXPECT_FALSE(downloader.holdsNodes());

    // A later start reads the nodes anew: they may have changed since.
    EXPECT_EQ(failureOf(downloader.download(m_server.url("/release/geoip.dat"), m_dir.filePath("geoip.dat"))),
              std::nullopt);
    EXPECT_EQ(nodes.reads, 2);
}

} // namespace
