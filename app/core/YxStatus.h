#pragma once

#include <QString>

namespace core {

// The tunnel's status, in index order. reconnecting is never set by the tunnel itself.
enum class YxStatus { disconnected, connecting, connected, disconnecting, reconnecting, unknown };

// "YxStatus." followed by the value name.
QString toString(YxStatus status);

// One element of the tunnel status stream.
struct CoreStatusEvent {
    YxStatus status = YxStatus::disconnected;
    bool operator==(const CoreStatusEvent&) const = default;
};

} // namespace core
