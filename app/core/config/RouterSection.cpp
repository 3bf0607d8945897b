#include "RouterSection.h"

#include "BuiltInNames.h"
#include "ConfigRowReader.h"
#include "CoreConfigException.h"
#include "PresetRouterRules.h"
#include "RowQueries.h"

namespace core {

namespace {

bool isKnownMode(settings::DefaultRouteMode mode) {
    switch (mode) {
    case settings::DefaultRouteMode::black:
    case settings::DefaultRouteMode::white:
    case settings::DefaultRouteMode::proxyAll:
        return true;
    }
    return false;
}

const char* internalProxyMember(settings::DefaultRouteMode mode) {
    switch (mode) {
    case settings::DefaultRouteMode::black:
        return names::kBlackListProxySet;
    case settings::DefaultRouteMode::white:
        return names::kWhiteListProxySet;
    case settings::DefaultRouteMode::proxyAll:
        return names::kProxyAllProxySet;
    }
    return nullptr;
}

} // namespace

RouterRules buildRouterRules(ConfigRowReader& reader, const settings::RoutingMode& mode, const PresetRouterRules& presets) {
    RouterRules result;
    if (const auto* name = std::get_if<QString>(&mode)) {
        std::optional<CustomRouteModeRow> found = querySingleOrNull(reader.customRouteModes(*name));
        if (!found) throw MissingRouteModeException(*name);
        CustomRouteModeRow& row = *found;
        auto& rules = *result.router.mutable_rules();
        rules.Reserve(row.routerConfig.rules_size() + 2);
        *rules.Add() = *presets.defaultDnsRule();
        *rules.Add() = *presets.dnsRejectRule();
        for (auto& rule : *row.routerConfig.mutable_rules()) *rules.Add() = std::move(rule);
        return result;
    }

    const auto builtIn = std::get<settings::DefaultRouteMode>(mode);
    if (!isKnownMode(builtIn))
        throw CoreConfigException(QStringLiteral("未知的路由模式 ") + QString::number(static_cast<int>(builtIn)));
    for (const SharedRule& rule : presets.defaultModeRouterRules(builtIn)) *result.router.add_rules() = *rule;
    x::GreatDomainSetConfig internalProxy;
    internalProxy.set_name(names::kInternalProxySet);
    internalProxy.add_innames(internalProxyMember(builtIn));
    result.internalProxySet = std::move(internalProxy);
    return result;
}

} // namespace core
