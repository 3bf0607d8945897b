#pragma once

#include "GeoDataDownloader.h"
#include "GeoSources.h"
#include "SingleFlight.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {
class AppError;
class Clock;
} // namespace engine

namespace core {

class CoreFileSettings;
class FileDownloader;
class GeoCoreCalls;

// Keeps geosite.dat and geoip.dat in the support directory current and has the core derive
// the simplified files from them. One download runs at a time; callers that come while it
// runs share its outcome.
class GeoDataService final : public GeoDataDownloader {
public:
    // randomSeed feeds the hour offset of the weekly refresh: give each installation its own
    // (std::random_device) so that clients do not all fetch at the same hour.
    GeoDataService(FileDownloader& downloader, GeoCoreCalls& core, CoreFileSettings& settings,
                   engine::Clock& clock, QString supportDirectory, GeoSources sources,
                   std::uint32_t randomSeed);
    ~GeoDataService() override;
    GeoDataService(const GeoDataService&) = delete;
    GeoDataService& operator=(const GeoDataService&) = delete;

    // Downloads both files, has the core process them and records lastGeoUpdate. On failure
    // the earlier files are back in place and every caller, the first included, gets the error.
    QCoro::Task<> downloadGeo() override;
    // Downloads only when either full file is missing.
    QCoro::Task<> makeGeoDataAvailable();
    // Where the runs nobody awaits (the schedule's, the start's) tell their failure.
    void setBackgroundFailureReporter(std::function<void(const engine::AppError&)> report);
    // Runs a download for nobody waiting on it: a failure goes to the reporter.
    QCoro::Task<> downloadInBackground(QCoro::Task<> run);
    // Arms the weekly Friday refresh (and catches up on a Friday with stale data). Call once.
    void scheduleGeoUpdates();

    bool isDownloading() const { return m_flight.isRunning(); }

private:
    QCoro::Task<> downloadAndProcess();
    QCoro::Task<> runSchedule(std::chrono::milliseconds firstDelay);

    FileDownloader& m_downloader;
    GeoCoreCalls& m_core;
    CoreFileSettings& m_settings;
    engine::Clock& m_clock;
    QString m_supportDirectory;
    GeoSources m_sources;
    std::uint32_t m_randomSeed;
    engine::SingleFlight m_flight;
    std::function<void(const engine::AppError&)> m_reportBackgroundFailure;
    // The sleeping schedule may outlive the service; it checks this before each tick.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace core
