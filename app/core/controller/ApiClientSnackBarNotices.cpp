#include "ApiClientSnackBarNotices.h"

#include "AppError.h"
#include "FailureText.h"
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
    const settings::AppLocalizations texts(m_language.language());
    m_queue.showSnackBar(settings::failureMessage(
        texts, texts.text(QStringLiteral("无法连接到核心"), QStringLiteral("Cannot connect to the core")), error.text(),
        error.code()));
}

void ApiClientSnackBarNotices::geoDataDownloading() {
    m_queue.showNotice(QString::fromLatin1(kGeoDownloadNoticeKey),
                       chinese() ? QStringLiteral("GeoSite 或 GeoIP 文件不存在，正在下载...")
                                 : QStringLiteral("GeoSite or GeoIP file not found, downloading..."),
                       kGeoDownloadNotice);
}

void ApiClientSnackBarNotices::geoDataDownloadEnded() { m_queue.hideNotice(QString::fromLatin1(kGeoDownloadNoticeKey)); }

void ApiClientSnackBarNotices::geoDataDownloadFailed(const engine::AppError& error) {
    const settings::AppLocalizations texts(m_language.language());
    // A notice: the result of what the user just did shows first, and a second failure waiting
    // or shown is not added.
    m_queue.showNotice(QString::fromLatin1(kGeoFailureNoticeKey),
                       settings::failureMessage(texts,
                                                texts.text(QStringLiteral("下载 GeoSite 或 GeoIP 文件失败"),
                                                           QStringLiteral("Failed to download the GeoSite or GeoIP file")),
                                                error.text(), error.code()),
                       settings::SnackBarQueue::kDefaultDuration);
}

} // namespace core
