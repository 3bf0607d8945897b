#include "SizedGeoCalls.h"

#include "AppError.h"
#include "MemoryProbe.h"

#include <QFile>
#include <QString>

#include <string>

namespace bench {

QCoro::Task<x::api::DownloadResponse> SizedGeoCalls::download(x::api::DownloadRequest request) {
    lastRequestBytes = request.ByteSizeLong();
    lastRequestNodes = static_cast<std::size_t>(request.handlers_size());
    heapInUseAtRequest = sampleMemory().heapInUse;
    co_return co_await m_inner.download(std::move(request));
}

QCoro::Task<> SizedGeoCalls::processGeoFiles() { co_await m_inner.processGeoFiles(); }

QCoro::Task<x::api::DownloadResponse> EncodeOnlyGeoCalls::download(x::api::DownloadRequest request) {
    std::string wire = request.SerializeAsString();
    QFile dest(QString::fromStdString(request.dest()));
    if (!dest.open(QIODevice::WriteOnly) || dest.write("geo data") != 8)
        throw engine::AppError(QStringLiteral("cannot write ") + dest.fileName());
    x::api::DownloadResponse response;
    (*response.mutable_usage())[request.handlers(0).outbound().tag()] = static_cast<std::uint32_t>(wire.size());
    co_return response;
}

QCoro::Task<> EncodeOnlyGeoCalls::processGeoFiles() { co_return; }

} // namespace bench
