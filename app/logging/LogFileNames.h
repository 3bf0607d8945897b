#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace logging {

// "2025-3-4.txt": year, month and day without leading zeros.
QString dailyLogFileName(const QDate& date);

// The path a rotated file moves to in folder: the day's name, or "2025-3-4-1.txt", "-2", ...
// when an earlier rotation of the same day already took it, so no earlier file is replaced.
QString rotatedLogFilePath(const QString& folder, const QDate& date);

// "2025-03-04 05_06_07.089.txt", with three more digits when the microseconds are not zero.
QString debugLogFileName(const QDateTime& time, int microsecondsOfMillisecond = 0);

inline constexpr const char* kLatestLogFileName = "latest.txt";

} // namespace logging
