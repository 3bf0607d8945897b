#include "FileDownloader.h"

#include "AppError.h"
#include "FallbackNodeSource.h"
#include "GeoCoreCalls.h"
#include "HeapRelease.h"
#include "HttpDownload.h"
#include "Log.h"

namespace core {

namespace {

// Declared first in the fallback, so it runs once the request and its nodes are gone, whether
// the core succeeded or not.
struct ReleaseHeapOnExit {
    ReleaseHeapOnExit() = default;
    ReleaseHeapOnExit(const ReleaseHeapOnExit&) = delete;
    ReleaseHeapOnExit& operator=(const ReleaseHeapOnExit&) = delete;
    ~ReleaseHeapOnExit() { releaseFreeHeap(); }
};

// Every node goes: the core picks the one that works. They are moved, not copied, because
// with tens of thousands of nodes each copy costs several times the request's size.
x::api::DownloadRequest downloadRequest(const QUrl& url, const QString& dest, std::vector<x::HandlerConfig> nodes) {
    x::api::DownloadRequest request;
    request.set_url(url.toString().toStdString());
    request.set_dest(dest.toStdString());
    request.mutable_handlers()->Reserve(static_cast<int>(nodes.size()));
    for (x::HandlerConfig& node : nodes) *request.add_handlers() = std::move(node);
    return request;
}

} // namespace

FileDownloader::FileDownloader(FallbackNodeSource& nodes, GeoCoreCalls& core) : m_nodes(nodes), m_core(core) {}

QCoro::Task<> FileDownloader::download(QUrl url, QString dest) {
    QString plainFailure;
    try {
        co_await downloadToFile(url, dest);
        co_return;
    } catch (const std::exception& e) {
        plainFailure = engine::errorText(e);
    }
    engine::logDebug(QStringLiteral("plain download failed: ") + plainFailure);
    co_await downloadThroughNodes(std::move(url), std::move(dest));
}

QCoro::Task<> FileDownloader::downloadThroughNodes(QUrl url, QString dest) {
    const ReleaseHeapOnExit release;
    std::vector<x::HandlerConfig> nodes = co_await m_nodes.usableNodesFastestFirst();
    x::api::DownloadRequest request = downloadRequest(url, dest, std::move(nodes));
    co_await m_core.download(std::move(request));
}

QCoro::Task<> FileDownloader::downloadFromMirrors(QList<QUrl> urls, QString dest) {
    for (const QUrl& url : urls) {
        QString failure;
        try {
            co_await download(url, dest);
            co_return;
        } catch (const std::exception& e) {
            failure = engine::errorText(e);
        }
        engine::logDebug(QStringLiteral("download failed: ") + failure);
    }
    throw engine::AppError(QStringLiteral("all download failed"));
}

} // namespace core
