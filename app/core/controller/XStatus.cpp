#include "XStatus.h"

#include <array>

namespace core {

QString toString(XStatus status) {
    static constexpr std::array<const char*, 7> kNames{"disconnected", "connecting",   "connected", "disconnecting",
                                                       "reconnecting", "unknown", "preparing"};
    return QStringLiteral("XStatus.") + QString::fromLatin1(kNames.at(static_cast<std::size_t>(status)));
}

XStatus xStatusOf(YxStatus status) {
    switch (static_cast<int>(status)) {
    case 0: return XStatus::disconnected;
    case 1: return XStatus::connecting;
    case 2: return XStatus::connected;
    case 3: return XStatus::disconnecting;
    case 4: return XStatus::reconnecting;
    default: return XStatus::unknown;
    }
}

} // namespace core
