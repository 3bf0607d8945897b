#pragma once

#include "YxStatus.h"

#include <QString>

namespace core {

// The connection status as the home page shows it. preparing is for display only.
enum class XStatus { disconnected, connecting, connected, disconnecting, reconnecting, unknown, preparing };

// "XStatus." followed by the value name.
QString toString(XStatus status);

// The tunnel's status by its index: reconnecting at 4, unknown for anything later.
XStatus xStatusOf(YxStatus status);

} // namespace core
