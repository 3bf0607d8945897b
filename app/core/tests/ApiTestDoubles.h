#pragma once

#include "GeoDataDownloader.h"
#include "PortFinder.h"
#include "XApiClientNotices.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace core::testing {

// Real ports, with a record of each one handed out.
class RecordingPortFinder final : public PortFinder {
public:
    std::vector<quint16> findFreePorts(int count) override;
    std::vector<quint16> handedOut;

private:
    SystemPortFinder m_system;
};

// Each message as one line: "init failed: <text>", "downloading", "hide", "geo failed: <text>".
class RecordingNotices final : public XApiClientNotices {
public:
    void apiClientInitFailed(const engine::AppError& error) override;
    void geoDataDownloading() override;
    void geoDataDownloadEnded() override;
    void geoDataDownloadFailed(const engine::AppError& error) override;
    QStringList shown;
};

// Runs the given action as the download; counts the runs.
class ScriptedGeoDownloader final : public GeoDataDownloader {
public:
    explicit ScriptedGeoDownloader(std::function<void()> action) : m_action(std::move(action)) {}
    QCoro::Task<> downloadGeo() override;
    int runs = 0;

private:
    std::function<void()> m_action;
};

} // namespace core::testing
