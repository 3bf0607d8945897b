#include "ApiClientSnackBarNotices.h"

#include "AppError.h"
#include "ErrorDisplay.h"
#include "LanguageController.h"
#include "SnackBarQueue.h"

namespace core {

namespace {
constexpr std::chrono::seconds kGeoDownloadNotice{60};
}

ApiClientSnackBarNotices::ApiClientSnackBarNotices(settings::SnackBarQueue& queue,
                                                   const settings::LanguageController& language)
    : m_queue(queue), m_language(language) {}

bool ApiClientSnackBarNotices::chinese() const { return m_language.language() == settings::Language::zh; }

void ApiClientSnackBarNotices::apiClientInitFailed(const engine::AppError& error) {
    const QString prefix = chinese() ? QStringLiteral("无法初始化grpc客户端: ") : QStringLiteral("Failed to init grpc client: ");
    m_queue.showSnackBar(prefix + displayText(error.text()));
}

void ApiClientSnackBarNotices::geoDataDownloading() {
    m_queue.showNotice(QString::fromLatin1(kGeoDownloadNoticeKey),
                       chinese() ? QStringLiteral("GeoSite 或 GeoIP 文件不存在，正在下载...")
                                 : QStringLiteral("GeoSite or GeoIP file not found, downloading..."),
                       kGeoDownloadNotice);
}

void ApiClientSnackBarNotices::geoDataDownloadEnded() { m_queue.hideNotice(QString::fromLatin1(kGeoDownloadNoticeKey)); }

void ApiClientSnackBarNotices::geoDataDownloadFailed(const engine::AppError& error) {
    const QString prefix = chinese() ? QStringLiteral("下载GeoData失败: ") : QStringLiteral("Failed to download GeoData: ");
    // A notice: the result of what the user just did shows first, and a second failure waiting
    // or shown is not added.
    m_queue.showNotice(QString::fromLatin1(kGeoFailureNoticeKey), prefix + displayText(error.text()),
                       settings::SnackBarQueue::kDefaultDuration);
}

} // namespace core
