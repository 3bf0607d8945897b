#include "GeoDataService.h"

#include "AppError.h"
#include "Clock.h"
#include "CoreFileSettings.h"
#include "Detach.h"
#include "FileDownloader.h"
#include "GeoCoreCalls.h"
#include "GeoFileBackup.h"
#include "GeoListFile.h"
#include "GeoPaths.h"
#include "GeoUpdatePlan.h"
#include "HeapRelease.h"
#include "HttpDownload.h"
#include "Log.h"

#include <QFileInfo>

#include <exception>
#include <optional>
#include <random>

namespace core {

GeoDataService::GeoDataService(FileDownloader& downloader, GeoCoreCalls& core, CoreFileSettings& settings,
                               engine::Clock& clock, QString supportDirectory, GeoSources sources,
                               std::uint32_t randomSeed)
    : m_downloader(downloader),
      m_core(core),
      m_settings(settings),
      m_clock(clock),
      m_supportDirectory(std::move(supportDirectory)),
      m_sources(std::move(sources)),
      m_randomSeed(randomSeed) {
    // Made once a run, before its first download: what a run that ended during one left goes.
    for (const QString& file : {geositeFilePath(m_supportDirectory), geoIpFilePath(m_supportDirectory)})
        removeLeftoverDownloads(file);
}

GeoDataService::~GeoDataService() = default;

QCoro::Task<> GeoDataService::downloadGeo() {
    const std::function<QCoro::Task<>()> work = [this] { return downloadAndProcess(); };
    const std::function<void(const engine::AppError&)> logFailure = [](const engine::AppError& error) {
        engine::logError(QStringLiteral("downloadAndProcessGeo error"), error);
    };
    co_await m_flight.run(work, logFailure);
}

QCoro::Task<> GeoDataService::downloadAndProcess() {
    engine::logDebug(QStringLiteral("downloadGeo"));
    const QString geosite = geositeFilePath(m_supportDirectory);
    const QString geoIp = geoIpFilePath(m_supportDirectory);
    // A 200 reply with a useless body still replaces a file; keep the pair that worked until
    // the core has accepted the new one.
    GeoFileBackup backup({geosite, geoIp});

    // By the next call to the core, the core has freed the requests of any fallback too; the
    // downloader gave back only what the client had freed by then.
    const HeapReleaseOnExit release;

    QCoro::Task<> geositeDownload = m_downloader.downloadFromMirrors(m_sources.geosite, geosite);
    QCoro::Task<> geoIpDownload = m_downloader.downloadFromMirrors(m_sources.geoIp, geoIp);
    std::exception_ptr firstFailure;
    try {
        co_await std::move(geositeDownload);
    } catch (...) {
        firstFailure = std::current_exception();
    }
    // Both end before the step does, whatever the first one did.
    try {
        co_await std::move(geoIpDownload);
    } catch (...) {
        if (!firstFailure) firstFailure = std::current_exception();
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
    // An error page served with status 200 is no geo data; the backup puts the old pair back.
    checkGeoListFile(geosite);
    checkGeoListFile(geoIp);

    co_await m_core.processGeoFiles();
    backup.commit();
    co_await m_settings.setLastGeoUpdate(m_clock.now().toMSecsSinceEpoch());
}

void GeoDataService::setBackgroundFailureReporter(std::function<void(const engine::AppError&)> report) {
    m_reportBackgroundFailure = std::move(report);
}

// A run nobody awaits: its failure is logged by downloadGeo and told through the reporter.
QCoro::Task<> GeoDataService::downloadInBackground(QCoro::Task<> run) {
    std::optional<engine::AppError> failure;
    try {
        co_await std::move(run);
    } catch (const engine::AppError& e) {
        failure = e;
    }
    if (failure && m_reportBackgroundFailure) m_reportBackgroundFailure(*failure);
}

QCoro::Task<> GeoDataService::makeGeoDataAvailable() {
    engine::logDebug(QStringLiteral("makeGeoDataAvailable"));
    if (QFileInfo::exists(geoIpFilePath(m_supportDirectory)) && QFileInfo::exists(geositeFilePath(m_supportDirectory))) {
        co_return;
    }
    co_await downloadGeo();
}

void GeoDataService::scheduleGeoUpdates() {
    std::mt19937 random(m_randomSeed);
    const int offsetHours = std::uniform_int_distribution<int>(0, 11)(random);
    const GeoUpdatePlan plan = planGeoUpdates(m_clock.now(), m_settings.lastGeoUpdate(), offsetHours);
    if (plan.downloadNow) engine::detach(downloadInBackground(downloadGeo()), QStringLiteral("downloadGeo"));
    engine::detach(runSchedule(plan.firstDelay), QStringLiteral("scheduleGeoUpdates"));
}

QCoro::Task<> GeoDataService::runSchedule(std::chrono::milliseconds firstDelay) {
    const std::weak_ptr<int> alive = m_alive;
    engine::Clock& clock = m_clock;
    co_await clock.sleep(firstDelay);
    while (!alive.expired()) {
        engine::detach(downloadInBackground(downloadGeo()), QStringLiteral("downloadGeo"));
        co_await clock.sleep(kGeoUpdatePeriod);
    }
}

} // namespace core
