#include "FileDownloader.h"

#include "AppError.h"
#include "FallbackNodeSource.h"
#include "GeoCoreCalls.h"
#include "HeapRelease.h"
#include "HttpDownload.h"
#include "Log.h"

#include <functional>
#include <utility>

namespace core {

// Held by each download while it runs; the last one out drops the shared nodes.
class FileDownloader::Run {
public:
    explicit Run(FileDownloader& owner) : m_owner(owner) { ++m_owner.m_runs; }
    ~Run() {
        if (--m_owner.m_runs > 0 || !m_owner.m_nodes) return;
        m_owner.m_nodes.reset();
        // glibc keeps what tens of thousands of freed nodes took resident otherwise.
        releaseFreeHeap();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    FileDownloader& m_owner;
};

namespace {

// Ends a request's turn at the core however the request ended.
struct TurnEnd {
    explicit TurnEnd(std::shared_ptr<engine::SharedPromise<>> ending) : turn(std::move(ending)) {}
    TurnEnd(const TurnEnd&) = delete;
    TurnEnd& operator=(const TurnEnd&) = delete;
    ~TurnEnd() { turn->setValue(); }
    std::shared_ptr<engine::SharedPromise<>> turn;
};

} // namespace

FileDownloader::FileDownloader(FallbackNodeSource& nodes, GeoCoreCalls& core) : m_source(nodes), m_core(core) {}

QCoro::Task<> FileDownloader::download(QUrl url, QString dest) {
    const Run run(*this);
    QString plainFailure;
    try {
        co_await downloadToFile(url, dest);
        co_return;
    } catch (const std::exception& e) {
        plainFailure = engine::errorText(e);
    }
    engine::logDebug(QStringLiteral("plain download failed: ") + plainFailure);
    QString nodeFailure;
    try {
        co_await downloadThroughNodes(std::move(url), std::move(dest));
        co_return;
    } catch (const std::exception& e) {
        nodeFailure = engine::errorText(e);
    }
    // The plain one's reason (a 404, a cut transfer) is what the user can act on.
    throw engine::AppError(plainFailure + QStringLiteral("; through the nodes: ") + nodeFailure);
}

QCoro::Task<> FileDownloader::readNodes() {
    // Every node goes: the core picks the one that works.
    m_nodes = co_await m_source.usableNodesFastestFirst();
    // The read's pages, free now, would otherwise stay resident beside the core's decoding of
    // the request, which takes its memory from other arenas.
    releaseFreeHeap();
}

QCoro::Task<> FileDownloader::downloadThroughNodes(QUrl url, QString dest) {
    if (!m_nodes) {
        const std::function<QCoro::Task<>()> read = [this] { return readNodes(); };
        co_await m_read.run(read);
    }
    const std::shared_ptr<engine::SharedPromise<>> before =
        std::exchange(m_lastCoreTurn, std::make_shared<engine::SharedPromise<>>());
    const TurnEnd end{m_lastCoreTurn};
    if (before) co_await before->wait();
    NodeDownload request{url.toString().toStdString(), dest.toStdString(), m_nodes};
    co_await m_core.download(std::move(request));
}

QCoro::Task<> FileDownloader::downloadFromMirrors(QList<QUrl> urls, QString dest) {
    const Run run(*this);
    QString failure;
    for (const QUrl& url : urls) {
        try {
            co_await download(url, dest);
            co_return;
        } catch (const std::exception& e) {
            failure = engine::errorText(e);
        }
        engine::logDebug(QStringLiteral("download failed: ") + failure);
    }
    // The last mirror's reason, so that the user reads why, not only that.
    throw engine::AppError(failure.isEmpty() ? QStringLiteral("all download failed")
                                             : QStringLiteral("all download failed: ") + failure);
}

} // namespace core
