#pragma once

namespace engine {
class AppError;
}

namespace core {

// What the API client tells the user, in the current language, through short messages.
class XApiClientNotices {
public:
    virtual ~XApiClientNotices() = default;
    // "Failed to init grpc client: " and the error's display text (default duration).
    virtual void apiClientInitFailed(const engine::AppError& error) = 0;
    // "GeoSite or GeoIP file not found, downloading...", shown for 60 seconds at most, once
    // however many callers wait for the same download.
    virtual void geoDataDownloading() = 0;
    // The download ended, either way: the notice goes.
    virtual void geoDataDownloadEnded() = 0;
    // "Failed to download GeoData: " and the error's display text.
    virtual void geoDataDownloadFailed(const engine::AppError& error) = 0;
};

} // namespace core
