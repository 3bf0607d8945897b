#pragma once

#include "SettingsTypes.h"

#include "x/router.pb.h"

#include <optional>

namespace core {

class ConfigRowReader;
class PresetRouterRules;

struct RouterRules {
    x::RouterConfig router;
    // Built-in modes only: "__internal_proxy__", the domains that the mode proxies.
    std::optional<x::GreatDomainSetConfig> internalProxySet;
};

// The router rules of the route mode: a built-in mode's preset lists, or the two TUN DNS rules
// followed by a custom mode's stored rules. Fails with "未知的路由模式 <mode>" for a stored
// index that names no mode.
RouterRules buildRouterRules(ConfigRowReader& reader, const settings::RoutingMode& mode, const PresetRouterRules& presets);

} // namespace core
