#pragma once

#include <QString>

#include <variant>

namespace core {

// The built-in route modes (stored as their index).
enum class DefaultRouteMode { black = 0, white = 1, proxyAll = 2 };

// The active route mode: a built-in one, or the name of a custom route mode row.
using RouteMode = std::variant<DefaultRouteMode, QString>;

// True for the three declared values; a stored index outside them is not a route mode.
bool isKnownDefaultRouteMode(DefaultRouteMode mode);

// The mode as the error texts show it: the enumerator's name, the custom mode's name, or the
// stored number of an unknown index.
QString routeModeText(const RouteMode& mode);

} // namespace core
