/*
 * Turns a tunnel status into its fixed text, one literal per enumerator.
 */
#include "YxStatus.h"

namespace core {

QString toString(YxStatus status) {
    switch (status) {
    case YxStatus::disconnected: return QStringLiteral("YxStatus.disconnected");
    case YxStatus::connecting: return QStringLiteral("YxStatus.connecting");
    case YxStatus::connected: return QStringLiteral("YxStatus.connected");
    case YxStatus::disconnecting: return QStringLiteral("YxStatus.disconnecting");
    case YxStatus::reconnecting: return QStringLiteral("YxStatus.reconnecting");
    case YxStatus::unknown: return QStringLiteral("YxStatus.unknown");
    }
    // Reached only by a value outside the enumerators, such as a cast integer. The switch has no
    // default, so compilers can warn about a missing case.
    return QStringLiteral("YxStatus.unknown");
}

} // namespace core
