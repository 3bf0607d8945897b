#include "LogFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace logging {

QString dailyLogFileName(const QDate& date) {
    return QStringLiteral("%1-%2-%3.txt").arg(date.year()).arg(date.month()).arg(date.day());
}

QString rotatedLogFilePath(const QString& folder, const QDate& date) {
    const QDir dir(folder);
    QString path = dir.filePath(dailyLogFileName(date));
    const QString stem = QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.txt").arg(stem).arg(n));
    return path;
}

QString debugLogFileName(const QDateTime& time, int microsecondsOfMillisecond) {
    QString text = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (microsecondsOfMillisecond > 0)
        text += QStringLiteral("%1").arg(microsecondsOfMillisecond, 3, 10, QLatin1Char('0'));
    text.replace(QLatin1Char(':'), QLatin1Char('_'));
    return text + QStringLiteral(".txt");
}

} // namespace logging
