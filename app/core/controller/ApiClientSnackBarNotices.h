#pragma once

#include "XApiClientNotices.h"

namespace settings {
class LanguageController;
class SnackBarQueue;
} // namespace settings

namespace core {

// The key of the geo download's notice: the API client and the configuration builder show the
// same one for the one shared download.
inline constexpr char kGeoDownloadNoticeKey[] = "geoDownload";
inline constexpr char kGeoFailureNoticeKey[] = "geoDownloadFailed";

// The API client's notices as snack bars of the root view, in the language the user reads.
class ApiClientSnackBarNotices final : public XApiClientNotices {
public:
    ApiClientSnackBarNotices(settings::SnackBarQueue& queue, const settings::LanguageController& language);

    void apiClientInitFailed(const engine::AppError& error) override;
    void geoDataDownloading() override;
    void geoDataDownloadEnded() override;
    void geoDataDownloadFailed(const engine::AppError& error) override;

private:
    bool chinese() const;

    settings::SnackBarQueue& m_queue;
    const settings::LanguageController& m_language;
};

} // namespace core
