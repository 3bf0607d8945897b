/*
 * Gives the log's display texts: a core status in the language the localizations choose, and a
 * time of day in one of two fixed formats.
 */
#include "LogTexts.h"

#include "AppLocalizations.h"

namespace logs {

QString connectionStatusText(core::XStatus status, const settings::AppLocalizations& t) {
    switch (status) {
    case core::XStatus::disconnected: return t.text(QStringLiteral("未连接"), QStringLiteral("Disconnected"));
    case core::XStatus::connecting: return t.text(QStringLiteral("连接中"), QStringLiteral("Connecting"));
    case core::XStatus::connected: return t.text(QStringLiteral("已连接"), QStringLiteral("Connected"));
    case core::XStatus::disconnecting: return t.text(QStringLiteral("正在断开连接"), QStringLiteral("Disconnecting"));
    case core::XStatus::reconnecting: return t.text(QStringLiteral("重连中"), QStringLiteral("Reconnecting"));
    case core::XStatus::unknown: return t.text(QStringLiteral("未知"), QStringLiteral("Unknown"));
    case core::XStatus::preparing: return t.text(QStringLiteral("准备中"), QStringLiteral("Preparing"));
    }
    // Reached when the value matches none of the cases, and gives a null string. There is no
    // default label, so compilers can warn about an enumerator left out above.
    return {};
}

QString logTimeText(const QDateTime& time, bool compact) {
    return time.toString(compact ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
}

} // namespace logs
