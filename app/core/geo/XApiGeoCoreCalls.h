#pragma once

#include "GeoCoreCalls.h"

namespace core {

class XApiClient;

// The geo calls through the application's API client of the core.
class XApiGeoCoreCalls final : public GeoCoreCalls {
public:
    explicit XApiGeoCoreCalls(XApiClient& client) : m_client(client) {}

    QCoro::Task<x::api::DownloadResponse> download(NodeDownload request) override;
    QCoro::Task<> processGeoFiles() override;

private:
    XApiClient& m_client;
};

} // namespace core
