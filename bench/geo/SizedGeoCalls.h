#pragma once

#include "GeoCoreCalls.h"

#include <cstddef>

namespace bench {

// Passes each call on and keeps the encoded size of the last download request, with the heap in
// use as it was handed over.
class SizedGeoCalls final : public core::GeoCoreCalls {
public:
    explicit SizedGeoCalls(core::GeoCoreCalls& inner) : m_inner(inner) {}

    QCoro::Task<x::api::DownloadResponse> download(core::NodeDownload request) override;
    QCoro::Task<> processGeoFiles() override;

    std::size_t lastRequestBytes = 0;
    std::size_t lastRequestNodes = 0;
    std::size_t heapInUseAtRequest = 0;
    std::size_t rssAtRequest = 0;

private:
    core::GeoCoreCalls& m_inner;
};

// A core that encodes the request as the channel would and writes a fixed body to its
// destination: what remains of the request's cost is the client's own.
class EncodeOnlyGeoCalls final : public core::GeoCoreCalls {
public:
    QCoro::Task<x::api::DownloadResponse> download(core::NodeDownload request) override;
    QCoro::Task<> processGeoFiles() override;
};

} // namespace bench
