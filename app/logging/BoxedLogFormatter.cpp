#include "BoxedLogFormatter.h"

#include "LogRecord.h"

#include <QDateTime>
#include <QStringList>

#include <spdlog/details/log_msg.h>

namespace logging {
namespace {

QString repeat(const QString& unit, int count) { return unit.repeated(count); }

const char* symbolOf(spdlog::level::level_enum level) {
    switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug: return "🐛";
    case spdlog::level::info: return "💡";
    case spdlog::level::warn: return "⚠️";
    case spdlog::level::err: return "⛔";
    case spdlog::level::critical: return "👾";
    default: return "";
    }
}

QString elapsedText(std::chrono::microseconds elapsed) {
    const qint64 us = elapsed.count() < 0 ? 0 : elapsed.count();
    const qint64 totalSeconds = us / 1000000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(totalSeconds / 3600)
        .arg((totalSeconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'))
        .arg(us % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace

BoxedLogFormatter::BoxedLogFormatter(std::chrono::system_clock::time_point start) : m_start(start) {}

void BoxedLogFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
    const RecordParts parts = splitRecord(std::string_view(msg.payload.data(), msg.payload.size()));
    const int frameLimit = msg.level >= spdlog::level::err ? 8 : 2;

    const QString top = QStringLiteral("┌") + repeat(QStringLiteral("─"), kLineLength - 1);
    const QString middle = QStringLiteral("├") + repeat(QStringLiteral("┄"), kLineLength - 1);
    const QString bottom = QStringLiteral("└") + repeat(QStringLiteral("─"), kLineLength - 1);
    const QString side = QStringLiteral("│ ");

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(msg.time.time_since_epoch());
    const QString timeOfDay =
        QDateTime::fromMSecsSinceEpoch(ms.count()).time().toString(QStringLiteral("HH:mm:ss.zzz"));
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(msg.time - m_start);

    QStringList lines{top, side + timeOfDay + QStringLiteral(" (+") + elapsedText(elapsed) + QStringLiteral(")")};
    if (!parts.error.isEmpty()) {
        lines << middle;
        for (const QString& line : parts.error.split(QLatin1Char('\n'))) lines << side + line;
    }
    if (!parts.stack.isEmpty()) {
        const QStringList frames = parts.stack.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines << middle;
        for (int i = 0; i < frames.size() && i < frameLimit; ++i) lines << side + frames[i].trimmed();
    }
    lines << middle;
    const QString symbol = QString::fromUtf8(symbolOf(msg.level));
    for (const QString& line : parts.message.split(QLatin1Char('\n'))) lines << side + symbol + QLatin1Char(' ') + line;
    lines << bottom;

    const QByteArray out = lines.join(QStringLiteral("\r\n")).toUtf8() + '\n';
    dest.append(out.constData(), out.constData() + out.size());
}

std::unique_ptr<spdlog::formatter> BoxedLogFormatter::clone() const {
    return std::make_unique<BoxedLogFormatter>(m_start);
}

} // namespace logging
