#pragma once

#include "SettingsTypes.h"

#include "x/router.pb.h"

#include <QString>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace routing {

// The built-in mode's name in the language.
QString displayNameOfDefaultRouteMode(settings::DefaultRouteMode mode, const settings::AppLocalizations& texts);

// What the new-route-mode dialog closed with.
struct NewRouteModeChoice {
    QString name{};
    std::optional<settings::DefaultRouteMode> copyFrom{};
};

// The custom mode to insert.
struct NewCustomRouteMode {
    QString name;
    x::RouterConfig routerConfig;
    x::DnsRules dnsRules;
};

// None when the dialog was cancelled or the name is empty. The name is kept as typed (spaces
// count); the rules are copies of the chosen built-in mode's presets, or none.
std::optional<NewCustomRouteMode> newCustomRouteMode(const std::optional<NewRouteModeChoice>& choice);

} // namespace routing
