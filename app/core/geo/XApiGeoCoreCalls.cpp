#include "XApiGeoCoreCalls.h"

#include "XApiClient.h"

#include <memory>
#include <string>
#include <vector>

namespace core {

QCoro::Task<x::api::DownloadResponse> XApiGeoCoreCalls::download(NodeDownload request) {
    // The shared nodes go as they are, after the request's own fields.
    std::vector<std::shared_ptr<const std::string>> wire{std::make_shared<const std::string>(request.head()),
                                                         std::move(request.nodes)};
    co_return co_await m_client.download(std::move(wire));
}

QCoro::Task<> XApiGeoCoreCalls::processGeoFiles() { co_await m_client.processGeoFiles(); }

} // namespace core
