#pragma once

#include "CustomRouteMode.h"
#include "SettingsTypes.h"

#include <variant>

namespace core {

// A route mode as the user picks it: a built-in one, or a custom route mode row.
using RouteModeChoice = std::variant<settings::DefaultRouteMode, CustomRouteMode>;

inline bool isBuiltIn(const RouteModeChoice& mode) {
    return std::holds_alternative<settings::DefaultRouteMode>(mode);
}

} // namespace core
