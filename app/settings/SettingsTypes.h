#pragma once

#include <QString>

#include <variant>

namespace settings {

// Enumerations kept in the settings store by their index, so the order is part of the format.

enum class InboundMode { tun, systemProxy };

enum class DefaultRouteMode { black, white, proxyAll };

enum class ProxySelectorMode { auto_, manual };

enum class ProxySelectorManualNodeSelectionMode { single, multiple };

enum class ThemeMode { system, light, dark };

enum class Language { zh, en };

// Columns of the node table.
enum class Col { select, countryIcon, remark, remarkProtocol, address, protocol, sni, usable, speed, ping, active };

struct NodeTableSort {
    Col column = Col::select;
    int order = 1;  // factor applied to every column comparison
    bool operator==(const NodeTableSort&) const = default;
};

// A built-in route mode, or the name of a custom one.
using RoutingMode = std::variant<DefaultRouteMode, QString>;

} // namespace settings
