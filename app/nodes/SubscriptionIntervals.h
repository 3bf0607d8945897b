#pragma once

#include <QString>

#include <array>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// The update interval slider's steps in minutes: 10, 20, 30, 60, then every hour up to a day.
const std::array<int, 27>& intervalSteps();
// The step shown for a stored interval: its own, else the nearest (the shorter one on a tie).
// Preferences edited by hand may hold anything; the stored value is left as it is.
int intervalStepIndex(int minutes);
// The minutes of a step; an index past either end takes the end.
int intervalStepMinutes(int index);
// "5 Hours" / "5小时", "1 Hour", "10 Minutes" / "10分钟"; a day or more reads 24 hours.
QString intervalText(int minutes, const settings::AppLocalizations& texts);

} // namespace nodes
