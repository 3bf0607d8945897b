#include "FileDownloader.h"
#include "GeoDataService.h"
#include "GeoUpdatePlan.h"
#include "LocalHttpServer.h"
using engine::testing::LocalHttpServer;
#include "TestDoubles.h"

#include "FakeClock.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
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

// Runs a case in a fixed time zone, so that local days, midnights and daylight-saving changes
// are that zone's whatever the machine's; the zone before is back afterwards.
class FixedTimeZone {
public:
    explicit FixedTimeZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~FixedTimeZone() {
        if (m_had) qputenv("TZ", m_before);
        else qunsetenv("TZ");
        tzset();
    }
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

// Days that are not 24 hours long: the target is the local midnight that starts the Friday,
// the offset counts real hours after it, and "less than a day" is real time too.
TEST(PlanGeoUpdatesAcrossDaylightSaving, CountsLocalMidnightsAndRealHours) {
    // Local dates and times, made into instants only once the case's zone is in force.
    struct Case {
        const char* name;
        const char* zone;
        QDate day;
        QTime time;
        std::optional<QDate> lastUpdateDay;  // at the same time of day
        int offsetHours;
        bool downloadNow;
        std::optional<QDate> runDay;  // none: only the catch-up is looked at
        QTime runTime;
    };
    const Case cases[] = {
        // Israel moves its clocks from 02:00 on to 03:00 on Friday 2025-03-28: three real hours
        // after that midnight read 04:00, one reads 01:00.
        {"clocks_move_on_the_friday", "Asia/Jerusalem", QDate(2025, 3, 27), QTime(23, 0), std::nullopt, 3, false,
         QDate(2025, 3, 28), QTime(4, 0)},
        {"before_the_change_on_the_friday", "Asia/Jerusalem", QDate(2025, 3, 27), QTime(23, 0), std::nullopt, 1, false,
         QDate(2025, 3, 28), QTime(1, 0)},
        // That Friday at 10:00, the Thursday at 10:00 lies only 23 hours back: still fresh.
        {"a_short_day_keeps_the_data_fresh", "Asia/Jerusalem", QDate(2025, 3, 28), QTime(10, 0), QDate(2025, 3, 27), 0,
         false, std::nullopt, QTime()},
        // Germany moves on on Sunday 2025-03-30 and back on Sunday 2025-10-26, within the week.
        {"spring_forward_in_the_week", "Europe/Berlin", QDate(2025, 3, 29), QTime(10, 0), std::nullopt, 2, false,
         QDate(2025, 4, 4), QTime(2, 0)},
        {"fall_back_in_the_week", "Europe/Berlin", QDate(2025, 10, 25), QTime(10, 0), std::nullopt, 0, false,
         QDate(2025, 10, 31), QTime(0, 0)},
        // From a Friday, the next Friday's midnight also in a week one hour longer.
        {"from_a_friday_over_a_fall_back", "Europe/Berlin", QDate(2025, 10, 24), QTime(10, 0), QDate(2025, 10, 24), 0,
         false, QDate(2025, 10, 31), QTime(0, 0)},
        // Egypt moves on at midnight on Friday 2025-04-25: that day starts at 01:00.
        {"a_friday_without_midnight", "Africa/Cairo", QDate(2025, 4, 24), QTime(10, 0), std::nullopt, 0, false,
         QDate(2025, 4, 25), QTime(1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FixedTimeZone zone(c.zone);
        const QDateTime now(c.day, c.time);
        const std::optional<qint64> last =
            c.lastUpdateDay ? std::optional(msAt(QDateTime(*c.lastUpdateDay, c.time))) : std::nullopt;
        const GeoUpdatePlan plan = planGeoUpdates(now, last, c.offsetHours);
        EXPECT_EQ(plan.downloadNow, c.downloadNow);
        if (!c.runDay) continue;
        const QDateTime run = now.addMSecs(plan.firstDelay.count());
        EXPECT_EQ(run, QDateTime(*c.runDay, c.runTime)) << run.toString(Qt::ISODate).toStdString();
    }
}

class GeoScheduleTest : public ::testing::Test {
protected:
    GeoScheduleTest() {
        m_server.serve("/geosite.dat", {200, geoListNamed("GEO site"), -1});
        m_server.serve("/geoip.dat", {200, geoListNamed("GEO ip"), -1});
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

// The timers count elapsed time: a wall clock set back after the schedule was made neither
// delays the first download nor brings it forward.
TEST_F(GeoScheduleTest, AClockSetBackKeepsTheScheduledDelay) {
    auto elapsedUntilDownload = [&](bool setBack) {
        m_clock.setNow(at(11, 10));
        auto service = makeService(7);
        service->scheduleGeoUpdates();
        const auto scheduled = m_clock.monotonic();
        if (setBack) m_clock.setNow(at(4, 10));
        EXPECT_FALSE(service->isDownloading());
        EXPECT_TRUE(advanceUntilDownload(*service, 3 * 24).has_value());
        return m_clock.monotonic() - scheduled;
    };
    const auto regular = elapsedUntilDownload(false);
    EXPECT_EQ(elapsedUntilDownload(true), regular);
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
