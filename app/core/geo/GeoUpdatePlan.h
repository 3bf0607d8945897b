#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

namespace core {

// What the weekly geo refresh does at start: catch up now or not, and when the first
// scheduled download falls due. Later downloads follow every kGeoUpdatePeriod.
struct GeoUpdatePlan {
    bool downloadNow = false;
    std::chrono::milliseconds firstDelay{0};
    bool operator==(const GeoUpdatePlan&) const = default;
};

inline constexpr std::chrono::milliseconds kGeoUpdatePeriod = std::chrono::hours(7 * 24);

// now is local time; lastUpdate is milliseconds since the epoch; offsetHours is 0 to 11.
// The data is stale unless lastUpdate lies less than a day before now (a later one, from a
// clock set back, counts as fresh). A Friday with stale data catches up at once; the first
// scheduled download is the next Friday 00:00 (a week on when that has passed) plus the offset.
GeoUpdatePlan planGeoUpdates(const QDateTime& now, std::optional<qint64> lastUpdate, int offsetHours);

} // namespace core
