#pragma once

#include "XApiClientNotices.h"

namespace shell {
class LanguageController;
class SnackBarQueue;
} // namespace shell

namespace core {

// The API client's notices as snack bars of the root view, in the language the user reads.
class ApiClientSnackBarNotices final : public XApiClientNotices {
public:
    ApiClientSnackBarNotices(shell::SnackBarQueue& queue, const shell::LanguageController& language);

    void apiClientInitFailed(const engine::AppError& error) override;
    void geoDataDownloading() override;
    void hideCurrent() override;
    void geoDataDownloadFailed(const engine::AppError& error) override;

private:
    bool chinese() const;

    shell::SnackBarQueue& m_queue;
    const shell::LanguageController& m_language;
};

} // namespace core
