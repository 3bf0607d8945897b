#include "GeoUpdatePlan.h"

namespace core {

GeoUpdatePlan planGeoUpdates(const QDateTime& now, std::optional<qint64> lastUpdate, int offsetHours) {
    const QDateTime localNow = now.toLocalTime();
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    const bool isFresh = lastUpdate && localNow.toMSecsSinceEpoch() - *lastUpdate < kDayMs;
    const int weekday = localNow.date().dayOfWeek(); // Monday 1 .. Sunday 7
    const bool isFriday = weekday == Qt::Friday;

    const int daysAhead = ((Qt::Friday - weekday) % 7 + 7) % 7;
    QDateTime next(localNow.date().addDays(daysAhead), QTime(0, 0));
    if (localNow > next) next = next.addMSecs(7 * kDayMs);

    GeoUpdatePlan plan;
    plan.downloadNow = isFriday && !isFresh;
    plan.firstDelay = std::chrono::milliseconds(localNow.msecsTo(next)) + std::chrono::hours(offsetHours);
    return plan;
}

} // namespace core
