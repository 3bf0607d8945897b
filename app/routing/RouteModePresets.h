#pragma once

#include "SettingsTypes.h"

#include "x/router.pb.h"

#include <QList>

namespace routing {

// The router rules of a built-in route mode, 11 for black and white and 9 for proxyAll: the
// builder's four DNS rules and two app rules, then the mode's own. The values are the builder's
// (one definition each); every call hands out a new list of copies, so a caller may change them.
// The builder's own default-mode lists (with its TUN DNS rules) are a different list.
QList<x::RuleConfig> defaultRouteModeRouterRules(settings::DefaultRouteMode mode);

// The three DNS rules of a built-in mode, built for the domain set the mode proxies: a fake-IP
// rule for A and AAAA, the proxy DNS server for the same set, the direct server for the rest.
QList<x::DnsRuleConfig> defaultRouteModeDnsPresets(settings::DefaultRouteMode mode);

} // namespace routing
