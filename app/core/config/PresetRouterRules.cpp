#include "PresetRouterRules.h"

#include "BuiltInNames.h"

namespace core {

namespace {

enum class Target { direct, proxySelector, dnsHandler, block };

x::RuleConfig named(const char* ruleName, Target target) {
    x::RuleConfig rule;
    rule.set_rulename(ruleName);
    switch (target) {
    case Target::direct:
        rule.set_outboundtag(names::kDirectOutbound);
        break;
    case Target::proxySelector:
        rule.set_selectortag(names::kProxySelector);
        break;
    case Target::dnsHandler:
        rule.set_outboundtag(names::kDnsOutbound);
        break;
    case Target::block:
        break;
    }
    return rule;
}

SharedRule share(x::RuleConfig rule) { return std::make_shared<const x::RuleConfig>(std::move(rule)); }

void addTunDnsAddresses(x::RuleConfig& rule, std::uint32_t port) {
    rule.add_dstcidrs("172.23.27.2/32");
    rule.add_dstcidrs("fc20::2/128");
    auto* range = rule.add_dstportranges();
    range->set_from(port);
    range->set_to(port);
}

SharedRule inboundRule(const char* ruleName, const char* inbound, Target target) {
    x::RuleConfig rule = named(ruleName, target);
    rule.add_inboundtags(inbound);
    return share(std::move(rule));
}

SharedRule domainRule(const char* ruleName, const char* set, Target target) {
    x::RuleConfig rule = named(ruleName, target);
    rule.add_domaintags(set);
    return share(std::move(rule));
}

SharedRule ipRule(const char* ruleName, const char* set, Target target) {
    x::RuleConfig rule = named(ruleName, target);
    rule.add_dstiptags(set);
    return share(std::move(rule));
}

SharedRule appRule(const char* ruleName, const char* set, Target target) {
    x::RuleConfig rule = named(ruleName, target);
    rule.add_apptags(set);
    return share(std::move(rule));
}

SharedRule matchAllRule(const char* ruleName, Target target) {
    x::RuleConfig rule = named(ruleName, target);
    rule.set_matchall(true);
    return share(std::move(rule));
}

} // namespace

const SharedRule& internalDnsProxyRule() {
    static const SharedRule rule =
        inboundRule("内部DNS谷歌/CF", names::kInternalDnsProxyInbound, Target::proxySelector);
    return rule;
}

const SharedRule& internalDnsDirectRule() {
    static const SharedRule rule =
        inboundRule("内部DNS阿里云/CF", names::kInternalDnsDirectInbound, Target::direct);
    return rule;
}

const SharedRule& proxyDnsServerRule() {
    static const SharedRule rule =
        inboundRule("代理DNS服务器", names::kDefaultProxyDnsServer, Target::proxySelector);
    return rule;
}

const SharedRule& directDnsServerRule() {
    static const SharedRule rule = inboundRule("直连DNS服务器", names::kDefaultDirectDnsServer, Target::direct);
    return rule;
}

PresetRouterRules::PresetRouterRules() {
    x::RuleConfig defaultDns = named("default-dns go dns handler", Target::dnsHandler);
    defaultDns.add_inboundtags(names::kTunInbound);
    addTunDnsAddresses(defaultDns, 53);
    m_defaultDns = share(std::move(defaultDns));

    x::RuleConfig dnsReject = named("dns reject", Target::block);
    addTunDnsAddresses(dnsReject, 853);
    m_dnsReject = share(std::move(dnsReject));

    m_customDirectDomain = domainRule("自定义直连域名", names::kCustomDirectSet, Target::direct);
    m_customDirectIp = ipRule("自定义直连IP", names::kCustomDirectSet, Target::direct);
    m_customProxyDomain = domainRule("自定义代理域名", names::kCustomProxySet, Target::proxySelector);
    m_customProxyIp = ipRule("自定义代理IP", names::kCustomProxySet, Target::proxySelector);
}

RuleList PresetRouterRules::commonRouterRules() const {
    return {m_defaultDns,           m_dnsReject,          internalDnsProxyRule(), internalDnsDirectRule(),
            proxyDnsServerRule(), directDnsServerRule()};
}

RuleList PresetRouterRules::appRouterRules() const {
    return {appRule("代理应用", names::kProxyAppSet, Target::proxySelector),
            appRule("直连应用", names::kDirectAppSet, Target::direct)};
}

RuleList PresetRouterRules::blackListRouterRules() const {
    return {m_customDirectIp, m_customDirectDomain,
            ipRule("黑名单代理IP", names::kBlackListProxySet, Target::proxySelector),
            domainRule("黑名单代理域名", names::kBlackListProxySet, Target::proxySelector),
            matchAllRule("默认直连", Target::direct)};
}

RuleList PresetRouterRules::whiteListRouterRules() const {
    return {m_customProxyDomain, m_customProxyIp,
            ipRule("白名单直连IP", names::kWhiteListDirectSet, Target::direct),
            domainRule("白名单直连域名", names::kWhiteListDirectSet, Target::direct),
            matchAllRule("默认代理", Target::proxySelector)};
}

RuleList PresetRouterRules::proxyAllRouterRules() const {
    return {ipRule("全局直连IP", names::kProxyAllDirectSet, Target::direct),
            domainRule("全局直连域名", names::kProxyAllDirectSet, Target::direct),
            matchAllRule("默认代理", Target::proxySelector)};
}

RuleList PresetRouterRules::defaultModeRouterRules(settings::DefaultRouteMode mode) const {
    RuleList modeRules;
    switch (mode) {
    case settings::DefaultRouteMode::black:
        modeRules = blackListRouterRules();
        break;
    case settings::DefaultRouteMode::white:
        modeRules = whiteListRouterRules();
        break;
    case settings::DefaultRouteMode::proxyAll:
        modeRules = proxyAllRouterRules();
        break;
    default:
        return {};
    }
    RuleList rules = commonRouterRules();
    const RuleList apps = appRouterRules();
    rules.insert(rules.end(), apps.begin(), apps.end());
    rules.insert(rules.end(), modeRules.begin(), modeRules.end());
    return rules;
}

} // namespace core
