#include "FileDownloader.h"

#include "AppError.h"
#include "FallbackNodeSource.h"
#include "GeoCoreCalls.h"
#include "HttpDownload.h"
#include "Log.h"

namespace core {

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
    const std::vector<x::HandlerConfig> nodes = co_await m_nodes.usableNodesFastestFirst();
    x::api::DownloadRequest request;
    request.set_url(url.toString().toStdString());
    request.set_dest(dest.toStdString());
    for (const x::HandlerConfig& node : nodes) *request.add_handlers() = node;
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
