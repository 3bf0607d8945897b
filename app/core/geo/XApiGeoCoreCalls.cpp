#include "XApiGeoCoreCalls.h"

#include "XApiClient.h"

namespace core {

QCoro::Task<x::api::DownloadResponse> XApiGeoCoreCalls::download(NodeDownload request) {
    std::string wire = request.wire();
    request.nodes.reset();  // the wire bytes hold them now
    co_return co_await m_client.download(std::move(wire));
}

QCoro::Task<> XApiGeoCoreCalls::processGeoFiles() { co_await m_client.processGeoFiles(); }

} // namespace core
