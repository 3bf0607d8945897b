#include "GeoUpdatePlan.h"

namespace core {

GeoUpdatePlan planGeoUpdates(const QDateTime& now, std::optional<qint64> lastUpdate, int offsetHours) {
    const QDateTime localNow = now.toLocalTime();
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    const bool isFresh = lastUpdate && localNow.toMSecsSinceEpoch() - *lastUpdate < kDayMs;
    const int weekday = localNow.date().dayOfWeek(); // Monday 1 .. Sunday 7
    const bool isFriday = weekday == Qt::Friday;

    const int daysAhead = ((Qt::Friday - weekday) % 7 + 7) % 7;
    // By calendar days and the day's first moment: a week with a clock change is not 7 x 24
    // hours, and where clocks move on at midnight the Friday has no 00:00.
    QDateTime next = localNow.date().addDays(daysAhead).startOfDay();
    if (localNow > next) next = localNow.date().addDays(daysAhead + 7).startOfDay();

    GeoUpdatePlan plan;
    plan.downloadNow = isFriday && !isFresh;
    plan.firstDelay = std::chrono::milliseconds(localNow.msecsTo(next)) + std::chrono::hours(offsetHours);
    return plan;
}

} // namespace core
