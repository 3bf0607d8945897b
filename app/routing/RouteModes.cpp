/*
 * Names the built-in route modes and turns the dialog's choice into a custom mode ready to insert.
 * Any rules come from the preset functions, so the new mode owns its copies and later edits leave
 * the built-in mode alone.
 */
#include "RouteModes.h"

#include "AppLocalizations.h"
#include "RouteModePresets.h"

namespace routing {

QString displayNameOfDefaultRouteMode(settings::DefaultRouteMode mode, const settings::AppLocalizations& texts) {
    switch (mode) {
    case settings::DefaultRouteMode::black:
        return texts.text(QStringLiteral("黑名单"), QStringLiteral("Black List"));
    case settings::DefaultRouteMode::white:
        return texts.text(QStringLiteral("白名单"), QStringLiteral("White List"));
    case settings::DefaultRouteMode::proxyAll:
        return texts.text(QStringLiteral("全局"), QStringLiteral("Proxy All"));
    }
    // A value outside the enumeration gives an empty name.
    return {};
}

std::optional<NewCustomRouteMode> newCustomRouteMode(const std::optional<NewRouteModeChoice>& choice) {
    if (!choice || choice->name.isEmpty()) return std::nullopt;
    NewCustomRouteMode mode;
    mode.name = choice->name;
    if (choice->copyFrom) {
        // Each call returns a fresh list that lives until the loop ends, so its rules can be moved
        // out. Without copyFrom both rule lists stay empty.
        for (x::RuleConfig& rule : defaultRouteModeRouterRules(*choice->copyFrom))
            *mode.routerConfig.add_rules() = std::move(rule);
        for (x::DnsRuleConfig& rule : defaultRouteModeDnsPresets(*choice->copyFrom))
            *mode.dnsRules.add_rules() = std::move(rule);
    }
    return mode;
}

} // namespace routing
