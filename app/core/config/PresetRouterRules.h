#pragma once

#include "SettingsTypes.h"

#include "x/router.pb.h"

#include <memory>
#include <vector>

namespace core {

// Preset rules are shared, never copied into the lists: const so that no caller (the builder or
// the routing pages) can change one in place. Copy a rule to edit it.
using SharedRule = std::shared_ptr<const x::RuleConfig>;
using RuleList = std::vector<SharedRule>;

// Process-wide constants, made on first use.
const SharedRule& internalDnsProxyRule();   // "内部DNS谷歌/CF"
const SharedRule& internalDnsDirectRule();  // "内部DNS阿里云/CF"
const SharedRule& proxyDnsServerRule();     // "代理DNS服务器"
const SharedRule& directDnsServerRule();    // "直连DNS服务器"

// The router rules of the built-in route modes. Six rules are made once per object; the others
// anew on each call. Every list is new.
class PresetRouterRules {
public:
    PresetRouterRules();

    const SharedRule& defaultDnsRule() const { return m_defaultDns; }  // "default-dns go dns handler"
    const SharedRule& dnsRejectRule() const { return m_dnsReject; }    // "dns reject"

    RuleList commonRouterRules() const;
    RuleList appRouterRules() const;
    RuleList blackListRouterRules() const;
    RuleList whiteListRouterRules() const;
    RuleList proxyAllRouterRules() const;
    // Common, then app, then the mode's list: 13, 13 and 11 rules. An unknown mode gives none.
    RuleList defaultModeRouterRules(settings::DefaultRouteMode mode) const;

private:
    SharedRule m_defaultDns;
    SharedRule m_dnsReject;
    SharedRule m_customDirectDomain;
    SharedRule m_customDirectIp;
    SharedRule m_customProxyDomain;
    SharedRule m_customProxyIp;
};

} // namespace core
