#include "SizedGeoCalls.h"

#include "AppError.h"
#include "MemoryProbe.h"

#include <QFile>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>
#include <QString>

#include <string>

namespace bench {
namespace {

// The entries of the encoded nodes, skipped over rather than decoded: decoding would be the
// bench's own cost in the memory it measures.
std::size_t countNodes(const std::string& encoded) {
    // ReadTag gives 0 at the end of the input or on a bad tag, which ends the loop; each top-level
    // field counts as one node, whatever its number.
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const std::uint8_t*>(encoded.data()),
                                              static_cast<int>(encoded.size()));
    std::size_t count = 0;
    while (const std::uint32_t tag = in.ReadTag()) {
        if (!google::protobuf::internal::WireFormatLite::SkipField(&in, tag)) break;
        ++count;
    }
    return count;
}

} // namespace

QCoro::Task<x::api::DownloadResponse> SizedGeoCalls::download(core::NodeDownload request) {
    // Sampled before anything else in the call, so the counting below cannot show in the figures.
    const MemorySample atRequest = sampleMemory();
    heapInUseAtRequest = atRequest.heapInUse;
    rssAtRequest = atRequest.rss;
    lastRequestBytes = request.nodes->size() + request.url.size() + request.dest.size();
    lastRequestNodes = countNodes(*request.nodes);
    // The request is moved away here, so its sizes have to be read above.
    co_return co_await m_inner.download(std::move(request));
}

QCoro::Task<> SizedGeoCalls::processGeoFiles() { co_await m_inner.processGeoFiles(); }

QCoro::Task<x::api::DownloadResponse> EncodeOnlyGeoCalls::download(core::NodeDownload request) {
    const std::string wire = request.wire();
    QFile dest(QString::fromStdString(request.dest));
    // A failed open or a short write reaches the caller as an exception when it awaits the task.
    if (!dest.open(QIODevice::WriteOnly) || dest.write("geo data") != 8)
        throw engine::AppError(QStringLiteral("cannot write ") + dest.fileName());
    x::api::DownloadResponse response;
    (*response.mutable_usage())["first"] = static_cast<std::uint32_t>(wire.size());
    // The encoded size travels back as the usage entry "first".
    co_return response;
}

QCoro::Task<> EncodeOnlyGeoCalls::processGeoFiles() { co_return; }

} // namespace bench
