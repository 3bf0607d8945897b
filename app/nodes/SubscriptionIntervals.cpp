/*
 * Maps between slider positions and update intervals in minutes, and words an interval for
 * display. Both conversions read the one step table, so a stored value that is itself a step
 * survives the round trip.
 */
#include "SubscriptionIntervals.h"

#include "AppLocalizations.h"
#include "CompactNumber.h"

#include <algorithm>
#include <cstdlib>

namespace nodes {

const std::array<int, 27>& intervalSteps() {
    static const std::array<int, 27> steps = [] {
        std::array<int, 27> values{10, 20, 30, 60};
        // Index 4 gives 2 * 60 = 120 and index 26 gives 24 * 60 = 1440, a full day.
        for (std::size_t i = 4; i < values.size(); ++i) values[i] = static_cast<int>(i - 2) * 60;
        return values;
    }();
    return steps;
}

int intervalStepIndex(int minutes) {
    const auto& steps = intervalSteps();
    int best = 0;
    // The strict comparison keeps the earlier step on a tie: 45 is 15 away from both 30 and 60,
    // and stays at 30.
    for (int i = 1; i < static_cast<int>(steps.size()); ++i)
        if (std::abs(static_cast<long long>(steps[i]) - minutes) < std::abs(static_cast<long long>(steps[best]) - minutes))
            best = i;
    return best;
}

int intervalStepMinutes(int index) {
    const auto& steps = intervalSteps();
    return steps[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(steps.size()) - 1))];
}

QString intervalText(int minutes, const settings::AppLocalizations& texts) {
    const QString locale = texts.localeName();
    const bool hours = minutes >= 60;
    // Integer division drops the odd minutes, so 90 reads as 1 hour.
    const qint64 count = minutes >= 1440 ? 24 : hours ? minutes / 60 : minutes;
    const QString number = settings::compactNumber(count, locale);
    if (texts.isChinese()) return number + (hours ? QStringLiteral("小时") : QStringLiteral("分钟"));
    const bool one = count == 1;
    if (hours) return number + (one ? QStringLiteral(" Hour") : QStringLiteral(" Hours"));
    return number + (one ? QStringLiteral(" Minute") : QStringLiteral(" Minutes"));
}

} // namespace nodes
