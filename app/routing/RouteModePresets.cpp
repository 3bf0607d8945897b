/*
 * Builds the router rules and DNS rules that a built-in route mode starts from. Router rules are
 * copied out of the shared preset objects; DNS rules are filled in here around the one domain set
 * that belongs to the mode. Both functions return lists owned by the caller.
 */
#include "RouteModePresets.h"

#include "BuiltInNames.h"
#include "PresetRouterRules.h"

namespace routing {

namespace {

void appendCopies(QList<x::RuleConfig>& out, const core::RuleList& rules) {
    // Dereferencing copies the message, so edits to the result do not reach the shared rule.
    for (const core::SharedRule& rule : rules) out.append(*rule);
}

const char* proxiedDomainSet(settings::DefaultRouteMode mode) {
    switch (mode) {
    case settings::DefaultRouteMode::black:
        return core::names::kBlackListProxySet;
    case settings::DefaultRouteMode::white:
        return core::names::kWhiteListProxySet;
    case settings::DefaultRouteMode::proxyAll:
        return core::names::kProxyAllProxySet;
    }
    // Reached only by a value outside the enumeration; the DNS function answers the null with an
    // empty list.
    return nullptr;
}

} // namespace

QList<x::RuleConfig> defaultRouteModeRouterRules(settings::DefaultRouteMode mode) {
    const core::PresetRouterRules presets;
    QList<x::RuleConfig> rules;
    // The append order is the order of the result: DNS rules, app rules, then the mode's own.
    appendCopies(rules, {core::internalDnsProxyRule(), core::internalDnsDirectRule(), core::proxyDnsServerRule(),
                         core::directDnsServerRule()});
    appendCopies(rules, presets.appRouterRules());
    // A value without a case adds nothing here and gets just the six common rules. Black gets five
    // more, 6 + 5 = 11, and proxyAll three, 6 + 3 = 9.
    switch (mode) {
    case settings::DefaultRouteMode::black:
        appendCopies(rules, presets.blackListRouterRules());
        break;
    case settings::DefaultRouteMode::white:
        appendCopies(rules, presets.whiteListRouterRules());
        break;
    case settings::DefaultRouteMode::proxyAll:
        appendCopies(rules, presets.proxyAllRouterRules());
        break;
    }
    return rules;
}

QList<x::DnsRuleConfig> defaultRouteModeDnsPresets(settings::DefaultRouteMode mode) {
    const char* set = proxiedDomainSet(mode);
    if (!set) return {};
    QList<x::DnsRuleConfig> rules(3);
    // The suffix keeps this name apart from the next rule's, which is the bare set name.
    rules[0].set_rulename(std::string(set) + "A/AAAA");
    rules[0].add_domaintags(set);
    rules[0].add_includedtypes(x::DnsType_A);
    rules[0].add_includedtypes(x::DnsType_AAAA);
    rules[0].set_dnsservername(core::names::kFakeDnsServer);
    rules[0].set_fakeenabled(true);
    rules[1].set_rulename(set);
    // This rule has the same set but no included types, so it is not limited to A and AAAA.
    rules[1].add_domaintags(set);
    rules[1].set_dnsservername(core::names::kDefaultProxyDnsServer);
    // Neither a domain tag nor a type is set, so the rule carries no condition.
    rules[2].set_rulename("直连域名");
    rules[2].set_dnsservername(core::names::kDefaultDirectDnsServer);
    return rules;
}

} // namespace routing
