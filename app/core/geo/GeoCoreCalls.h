#pragma once

#include "NodeDownload.h"

#include "x/api/api.pb.h"

#include <QCoroTask>

namespace core {

// The calls of the core's API server that geo data and driver downloads use. Each waits for
// the API client to be ready; failures throw engine::AppError.
class GeoCoreCalls {
public:
    virtual ~GeoCoreCalls() = default;
    // The core fetches request.url through request.nodes and writes it to request.dest.
    virtual QCoro::Task<x::api::DownloadResponse> download(NodeDownload request) = 0;
    // The core reduces geosite.dat and geoip.dat to the simplified files.
    virtual QCoro::Task<> processGeoFiles() = 0;
};

} // namespace core
