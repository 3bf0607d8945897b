#include "TestDoubles.h"

#include "AppError.h"

#include <QSaveFile>

namespace core::testing {

QCoro::Task<x::api::DownloadResponse> RecordingGeoCoreCalls::download(NodeDownload download) {
    const x::api::DownloadRequest request = download.message();
    downloads.push_back(request);
    const std::optional<QByteArray> content = downloadContent ? downloadContent(request) : std::nullopt;
    if (!content) throw engine::AppError(QStringLiteral("no route"), 14);
    QSaveFile dest(QString::fromStdString(request.dest()));
    if (!dest.open(QIODevice::WriteOnly)) throw engine::AppError(dest.errorString());
    dest.write(*content);
    if (!dest.commit()) throw engine::AppError(dest.errorString());
    co_return x::api::DownloadResponse();
}

QCoro::Task<> RecordingGeoCoreCalls::processGeoFiles() {
    ++processCount;
    process();
    co_return;
}

QCoro::Task<EncodedNodes> FixedNodeSource::usableNodesFastestFirst() {
    co_return encodeNodes(nodes);
}

QCoro::Task<> MemoryCoreFileSettings::setLastGeoUpdate(qint64 msecsSinceEpoch) {
    storedLastGeoUpdate = msecsSinceEpoch;
    co_return;
}

x::HandlerConfig outboundNamed(const QString& tag) {
    x::HandlerConfig config;
    config.mutable_outbound()->set_tag(tag.toStdString());
    return config;
}

QByteArray geoListNamed(const QByteArray& code) {
    QByteArray entry;
    entry.append('\x0a').append(char(code.size())).append(code);
    QByteArray list;
    list.append('\x0a').append(char(entry.size())).append(entry);
    return list;
}

} // namespace core::testing
