#include "GeoStartRounds.h"

#include "MemoryProbe.h"

#include "Clock.h"
#include "CoreFileSettings.h"
#include "FileDownloader.h"
#include "GeoDataService.h"
#include "GeoPaths.h"
#include "RunTask.h"
#include "XApiGeoCoreCalls.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {
namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr int kRounds = 7;

class UnsavedSettings final : public core::CoreFileSettings {
public:
    std::optional<qint64> lastGeoUpdate() const override { return m_last; }
    QCoro::Task<> setLastGeoUpdate(qint64 msecsSinceEpoch) override {
        m_last = msecsSinceEpoch;
        co_return;
    }
    QString wintunArchiveUrl() const override { return QString::fromLatin1(core::kDefaultWintunArchiveUrl); }
    QString wintunArchiveSha256() const override { return QString::fromLatin1(core::kDefaultWintunArchiveSha256); }

private:
    std::optional<qint64> m_last;
};

void settle() {
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Side {
    std::vector<double> peak;
    std::vector<double> kept;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(benchmark::State& state, const std::string& name, const Side& side) {
    const auto [low, high] = std::minmax_element(side.peak.begin(), side.peak.end());
    state.counters[name + "_peak_MB"] = median(side.peak);
    state.counters[name + "_peak_spread_MB"] = *high - *low;
    const auto [keptLow, keptHigh] = std::minmax_element(side.kept.begin(), side.kept.end());
    state.counters[name + "_kept_MB"] = median(side.kept);
    state.counters[name + "_kept_spread_MB"] = *keptHigh - *keptLow;
}

} // namespace

void measureGeoStart(benchmark::State& state, core::FileDownloader& downloader, core::XApiClient& client,
                     const GeoStartSetup& setup) {
    core::XApiGeoCoreCalls calls(client);
    UnsavedSettings settings;
    engine::SystemClock clock;
    core::GeoDataService service(downloader, calls, settings, clock, setup.supportDirectory,
                                 core::GeoSources{setup.geositeMirrors, setup.geoIpMirrors}, 1);
    const QString geosite = core::geositeFilePath(setup.supportDirectory);
    const QString geoIp = core::geoIpFilePath(setup.supportDirectory);

    // One start; its rise over the resident size before it, in megabytes.
    const auto start = [&](bool withFiles, Side& side) {
        if (!withFiles) {
            QFile::remove(geosite);
            QFile::remove(geoIp);
        }
        settle();
        trimHeap();  // the other side's slack would hide this one's growth
        const MemorySample before = sampleMemory();
        resetPeakRss();
        engine::testing::runTask(service.makeGeoDataAvailable());
        settle();
        const MemorySample after = sampleMemory();
        if (!QFile::exists(geosite) || !QFile::exists(geoIp)) throw std::runtime_error("a geo file is missing");
        side.peak.push_back((static_cast<double>(after.peakRss) - static_cast<double>(before.rss)) / kMegabyte);
        side.kept.push_back((static_cast<double>(after.rss) - static_cast<double>(before.rss)) / kMegabyte);
    };

    Side fallback;
    Side withFiles;
    for (auto _ : state) {
        try {
            Side warmUp;  // the first fallback loads what any later one reuses
            start(false, warmUp);
            for (int round = 0; round < kRounds; ++round) {
                const bool fallbackFirst = round % 2 == 0;
                start(!fallbackFirst, fallbackFirst ? fallback : withFiles);
                start(fallbackFirst, fallbackFirst ? withFiles : fallback);
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    report(state, "fallback", fallback);
    report(state, "withFiles", withFiles);
}

} // namespace bench
