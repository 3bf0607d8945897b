#include "ApiTestDoubles.h"

#include "AppError.h"

namespace core::testing {

std::vector<quint16> RecordingPortFinder::findFreePorts(int count) {
    std::vector<quint16> ports = m_system.findFreePorts(count);
    handedOut.insert(handedOut.end(), ports.begin(), ports.end());
    return ports;
}

void RecordingNotices::apiClientInitFailed(const engine::AppError& error) {
    shown << QStringLiteral("init failed: ") + error.text();
}

void RecordingNotices::geoDataDownloading() {
    shown << QStringLiteral("downloading");
}

void RecordingNotices::geoDataDownloadEnded() {
    shown << QStringLiteral("hide");
}

void RecordingNotices::geoDataDownloadFailed(const engine::AppError& error) {
    shown << QStringLiteral("geo failed: ") + error.text();
}

QCoro::Task<> ScriptedGeoDownloader::downloadGeo() {
    ++runs;
    m_action();
    co_return;
}

} // namespace core::testing
