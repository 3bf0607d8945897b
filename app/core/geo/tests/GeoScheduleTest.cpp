#include "FileDownloader.h"
#include "GeoDataService.h"
#include "GeoUpdatePlan.h"
#include "LocalHttpServer.h"
#include "TestDoubles.h"

#include "FakeClock.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace core;
using namespace core::testing;
using namespace std::chrono_literals;

namespace {

// June 2025 has no daylight-saving change in any zone, so local days are 24 hours here.
QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2025, 6, day), QTime(hour, minute)); }
qint64 msAt(const QDateTime& time) { return time.toMSecsSinceEpoch(); }

struct PlanCase {
    const char* name;
    QDateTime now;
    std::optional<qint64> lastUpdate;
    int offsetHours;
    bool downloadNow;
    QDateTime firstRun;
};

void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.name; }

class PlanGeoUpdates : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanGeoUpdates, DecidesCatchUpAndFirstRun) {
    const PlanCase& c = GetParam();
    const GeoUpdatePlan plan = planGeoUpdates(c.now, c.lastUpdate, c.offsetHours);
    EXPECT_EQ(plan.downloadNow, c.downloadNow);
    EXPECT_EQ(c.now.addMSecs(plan.firstDelay.count()), c.firstRun)
        << c.now.addMSecs(plan.firstDelay.count()).toString(Qt::ISODate).toStdString();
}

// 2025-06-13 is a Friday.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanGeoUpdates,
    ::testing::Values(
        PlanCase{"friday_stale_25h", at(13, 10), msAt(at(12, 9)), 0, true, at(20, 0)},
        PlanCase{"friday_fresh_23h", at(13, 10), msAt(at(12, 11)), 11, false, at(20, 11)},
        PlanCase{"friday_never_updated", at(13, 10), std::nullopt, 3, true, at(20, 3)},
        PlanCase{"friday_update_in_future", at(13, 10), msAt(at(14, 10)), 0, false, at(20, 0)},
        PlanCase{"friday_exactly_one_day", at(13, 10), msAt(at(12, 10)), 0, true, at(20, 0)},
        PlanCase{"friday_midnight_is_today", at(13, 0), std::nullopt, 5, true, at(13, 5)},
        PlanCase{"thursday_late", at(12, 23), std::nullopt, 0, false, at(13, 0)},
        PlanCase{"thursday_late_max_offset", at(12, 23), std::nullopt, 11, false, at(13, 11)},
        PlanCase{"wednesday_morning", at(11, 10), std::nullopt, 7, false, at(13, 7)},
        PlanCase{"saturday", at(14, 10), std::nullopt, 2, false, at(20, 2)}),
    [](const auto& info) { return std::string(info.param.name); });

class GeoScheduleTest : public ::testing::Test {
protected:
    GeoScheduleTest() {
        m_server.serve("/geosite.dat", {200, "GEO site", -1});
        m_server.serve("/geoip.dat", {200, "GEO ip", -1});
    }

    // The services of a test are gone by now; their sleeping schedules wake, see that, and end.
    void TearDown() override {
        m_clock.advance(std::chrono::hours(8 * 24));
        engine::testing::drainEvents();
    }

    std::unique_ptr<GeoDataService> makeService(std::uint32_t seed) {
        return std::make_unique<GeoDataService>(m_downloader, m_core, m_settings, m_clock, m_dir.path(), m_sources,
                                                seed);
    }

    // Moves the clock an hour at a time until a scheduled download starts; its start time.
    std::optional<QDateTime> advanceUntilDownload(GeoDataService& service, int maxHours) {
        for (int i = 0; i < maxHours; ++i) {
            m_clock.advance(1h);
            if (service.isDownloading()) {
                const QDateTime started = m_clock.now();
                engine::testing::processEventsUntil([&] { return !service.isDownloading(); });
                return started;
            }
        }
        return std::nullopt;
    }

    QTemporaryDir m_dir;
    LocalHttpServer m_server;
    FixedNodeSource m_nodes;
    RecordingGeoCoreCalls m_core;
    MemoryCoreFileSettings m_settings;
    engine::testing::FakeClock m_clock{at(11, 10)};
    FileDownloader m_downloader{m_nodes, m_core};
    GeoSources m_sources{{m_server.url("/geosite.dat")}, {m_server.url("/geoip.dat")}};
};

TEST_F(GeoScheduleTest, FirstRunOnFridayMorningThenWeekly) {
    auto service = makeService(7);
    service->scheduleGeoUpdates();
    EXPECT_FALSE(service->isDownloading());

    const std::optional<QDateTime> first = advanceUntilDownload(*service, 3 * 24);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->date(), QDate(2025, 6, 13));
    EXPECT_LE(first->time().hour(), 11);
    EXPECT_EQ(first->time().minute(), 0);
    EXPECT_EQ(m_core.processCount, 1);

    const std::optional<QDateTime> second = advanceUntilDownload(*service, 8 * 24);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, first->addDays(7));
    EXPECT_EQ(m_core.processCount, 2);
}

TEST_F(GeoScheduleTest, StaleFridayCatchesUpAtOnce) {
    m_clock.setNow(at(13, 10));
    m_settings.storedLastGeoUpdate = msAt(at(12, 9));
    auto service = makeService(7);

    service->scheduleGeoUpdates();

    EXPECT_TRUE(service->isDownloading());
    engine::testing::processEventsUntil([&] { return !service->isDownloading(); });
    EXPECT_EQ(m_core.processCount, 1);
}

TEST_F(GeoScheduleTest, HourDependsOnTheSeed) {
    std::set<int> hours;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        m_clock.setNow(at(11, 10));
        auto service = makeService(seed);
        service->scheduleGeoUpdates();
        const std::optional<QDateTime> first = advanceUntilDownload(*service, 3 * 24);
        ASSERT_TRUE(first.has_value());
        hours.insert(first->time().hour());
    }
    EXPECT_GT(hours.size(), 1u);
}

TEST_F(GeoScheduleTest, NoTickAfterTheServiceIsGone) {
    auto service = makeService(3);
    service->scheduleGeoUpdates();
    service.reset();

    m_clock.advance(std::chrono::hours(15 * 24));
    engine::testing::drainEvents();

    EXPECT_TRUE(m_server.requests().isEmpty());
}

} // namespace
