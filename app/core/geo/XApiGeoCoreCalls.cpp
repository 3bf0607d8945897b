#include "XApiGeoCoreCalls.h"

#include "XApiClient.h"

namespace core {

QCoro::Task<x::api::DownloadResponse> XApiGeoCoreCalls::download(x::api::DownloadRequest request) {
    co_return co_await m_client.download(std::move(request));
}

QCoro::Task<> XApiGeoCoreCalls::processGeoFiles() { co_await m_client.processGeoFiles(); }

} // namespace core
