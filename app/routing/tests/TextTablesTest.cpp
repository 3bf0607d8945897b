/*
 * Checks that stored names and type values turn into the right display text in Chinese and in
 * English. Small helpers wrap one lookup each in a lambda that waits for the localizations,
 * building a rule message first where the lookup reads one. Each table entry pairs such a lambda
 * with its two expected texts, and a single parameterized test runs them all. Built-in names are
 * expected to be translated, while names a user made up must come back unchanged in both
 * languages.
 */
#include "AppLocalizations.h"
#include "BuiltInNameTexts.h"
#include "DnsRuleDisplay.h"
#include "DnsServers.h"
#include "EntryLabels.h"
#include "RouteModes.h"
#include "RuleDisplay.h"
#include "SetNames.h"

#include <gtest/gtest.h>

#include <functional>

namespace routing {
namespace {

using settings::AppLocalizations;
using settings::Language;
using Domain = x::common::geo::Domain;

// One table row. The name also becomes the test's suffix, so it may hold just letters, digits and
// underscores and must be unique within its suite.
struct TextCase {
    const char* name;
    std::function<QString(const AppLocalizations&)> text;
    QString zh;
    QString en;
    // GoogleTest finds this by argument-dependent lookup when it describes a parameter; without it
    // a failing case would be printed as raw bytes.
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class TextTables : public ::testing::TestWithParam<TextCase> {};

// The same callable runs once for each language, so the localizations are all that differs.
// Non-fatal checks let both mismatches show in one run.
TEST_P(TextTables, GiveTheTextOfEachLanguage) {
    EXPECT_EQ(GetParam().text(AppLocalizations(Language::zh)), GetParam().zh);
    EXPECT_EQ(GetParam().text(AppLocalizations(Language::en)), GetParam().en);
}

// Takes an int rather than the enum so that a table can pass a number with no enumerator, such as
// 9.
auto domainType(int type) {
    return [type](const AppLocalizations& l) { return domainTypeLabel(static_cast<Domain::Type>(type), l); };
}
// An int here too, for the out-of-range -1 case.
auto appType(int type) {
    return [type](const AppLocalizations& l) { return appIdTypeLabel(static_cast<x::AppId::Type>(type), l); };
}
// The name is captured by value because the lambda is stored in the table and runs long after this
// helper has returned.
auto setName(QString name) {
    return [name](const AppLocalizations& l) { return displayNameOfSet(name, l); };
}
auto mode(settings::DefaultRouteMode m) {
    return [m](const AppLocalizations& l) { return displayNameOfDefaultRouteMode(m, l); };
}
// Just the pointer is captured, so the text must live until the tests run, as string literals do.
// The rule carries nothing but its name, so the result can depend on nothing else in it.
auto ruleName(const char* name) {
    return [name](const AppLocalizations& l) {
        x::RuleConfig rule;
        rule.set_rulename(name);
        return localizedRuleName(rule, l);
    };
}
// The DNS counterpart of ruleName: it needs its own message type and goes through a separate
// lookup, so the same stored name may be translated by one and not by the other.
auto dnsRuleName(const char* name) {
    return [name](const AppLocalizations& l) {
        x::DnsRuleConfig rule;
        rule.set_rulename(name);
        return localizedDnsRuleName(rule, l);
    };
}
// The kind is fixed to DNS servers, so a name that is built in for another kind counts as a user's
// own here: "默认代理" is translated as a router rule but stays as it is as a server.
auto builtInServer(QString name) {
    return [name](const AppLocalizations& l) { return core::displayNameOfBuiltIn(core::BuiltInName::dnsServer, name, l); };
}
// The sets a router rule and a DNS rule name in their summaries.
auto summarySets(std::string set) {
    // Both summaries go into one text, router rule first, then a space, then the DNS rule. With
    // "自定义直连" in English that gives "Custom Direct Custom Direct". An extra item in either half
    // would show up after a "|", and value(0) turns an empty summary into an empty half, which
    // fails the comparison instead of reading out of range.
    return [set](const AppLocalizations& l) {
        x::RuleConfig rule;
        rule.add_domaintags(set);
        x::DnsRuleConfig dns;
        dns.add_domaintags(set);
        return routerRuleSummary(rule, l).value(0).items.join(u'|') + u' ' + dnsRuleSummary(dns, l).value(0).items.join(u'|');
    };
}
// The tag goes in as stored; the table holds one that is translated and one that is not.
auto selectorLabel(QString tag) {
    return [tag](const AppLocalizations& l) { return ruleSelectorLabel(tag, l); };
}
// The label takes no localizations, so the two expected texts of these cases have to be the same.
auto serverType(DnsServerType type) {
    return [type](const AppLocalizations&) { return dnsServerTypeLabel(type); };
}

// The numbers 0 to 3 for domains and 0 to 2 for apps each have a label. The numbers 9 and -1 lie
// outside those ranges and must give "Unknown", which is not translated. The two lookups number
// their types differently: "Exact" is 3 for a domain but 2 for an app.
INSTANTIATE_TEST_SUITE_P(
    EntryLabels, TextTables,
    ::testing::Values(TextCase{"domain_plain", domainType(0), "关键字", "Keyword"},
                      TextCase{"domain_regex", domainType(1), "正则", "Regular Expression"},
                      TextCase{"domain_root", domainType(2), "根域名", "Root Domain"},
                      TextCase{"domain_full", domainType(3), "精确", "Exact"},
                      TextCase{"domain_unknown", domainType(9), "Unknown", "Unknown"},
                      TextCase{"app_keyword", appType(0), "关键字", "Keyword"},
                      TextCase{"app_prefix", appType(1), "前缀", "Prefix"},
                      TextCase{"app_exact", appType(2), "精确", "Exact"},
                      TextCase{"app_unknown", appType(-1), "Unknown", "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

// The Chinese text is not always the stored name: "阻止" is shown as "屏蔽", and the GFW set without
// the custom direct entries is reworded too. A name must match exactly to be translated, so "CN游戏"
// becomes "CN Games" while "cn游戏" stays as it is.
INSTANTIATE_TEST_SUITE_P(
    SetNames, TextTables,
    ::testing::Values(TextCase{"custom_direct", setName("自定义直连"), "自定义直连", "Custom Direct"},
                      TextCase{"custom_proxy", setName("自定义代理"), "自定义代理", "Custom Proxy"},
                      TextCase{"cn_games", setName("CN游戏"), "CN游戏", "CN Games"},
                      TextCase{"private", setName("私有"), "私有", "Private"},
                      TextCase{"gfw_without_direct", setName("GFW(排除自定义直连)"), "GFW(不包含自定义直连)",
                               "GFW (without custom direct)"},
                      TextCase{"proxy", setName("代理"), "代理", "Proxy"},
                      TextCase{"direct", setName("直连"), "直连", "Direct"},
                      TextCase{"block", setName("阻止"), "屏蔽", "Block"},
                      TextCase{"black_proxy", setName("黑名单代理"), "黑名单代理", "Blacklist Proxy"},
                      TextCase{"black_direct", setName("黑名单直连"), "黑名单直连", "Blacklist Direct"},
                      TextCase{"white_direct", setName("白名单直连"), "白名单直连", "Whitelist Direct"},
                      TextCase{"white_proxy", setName("白名单代理"), "白名单代理", "Whitelist Proxy"},
                      TextCase{"all_direct", setName("全局直连"), "全局直连", "Proxy-All Direct"},
                      TextCase{"all_proxy", setName("全局代理"), "全局代理", "Proxy-All Proxy"},
                      TextCase{"gfw_as_stored", setName("GFW"), "GFW", "GFW"},
                      TextCase{"user_set_as_stored", setName("我的集合"), "我的集合", "我的集合"},
                      TextCase{"case_matters", setName("cn游戏"), "cn游戏", "cn游戏"},
                      // Only the built-in sets' own names: a user set may be named as a rule or a server is.
                      TextCase{"named_as_a_router_rule", setName("默认代理"), "默认代理", "默认代理"},
                      TextCase{"named_as_a_dns_rule", setName("直连域名"), "直连域名", "直连域名"},
                      TextCase{"named_as_a_dns_server", setName("Fake DNS Server"), "Fake DNS Server", "Fake DNS Server"},
                      TextCase{"in_rule_summaries", summarySets("默认代理"), "默认代理 默认代理", "默认代理 默认代理"},
                      TextCase{"built_in_in_rule_summaries", summarySets("自定义直连"), "自定义直连 自定义直连",
                               "Custom Direct Custom Direct"}),
    [](const auto& info) { return std::string(info.param.name); });

// Modes are enum values and not stored names, so this table has no case for a text that passes
// through unchanged.
INSTANTIATE_TEST_SUITE_P(
    RouteModes, TextTables,
    ::testing::Values(TextCase{"black", mode(settings::DefaultRouteMode::black), "黑名单", "Black List"},
                      TextCase{"white", mode(settings::DefaultRouteMode::white), "白名单",
                               "White List"},
                      TextCase{"proxy_all", mode(settings::DefaultRouteMode::proxyAll), "全局", "Proxy All"}),
    [](const auto& info) { return std::string(info.param.name); });

// Spelling differs between the tables and is part of what is checked: router rules say "White
// List" and "Black List" where sets and DNS rules say "Whitelist" and "Blacklist", and "全局" is
// "Global" here but "Proxy-All" there. Sharing one translation between the lookups would break
// these cases.
INSTANTIATE_TEST_SUITE_P(
    RuleNames, TextTables,
    ::testing::Values(TextCase{"custom_direct_domain", ruleName("自定义直连域名"), "自定义直连域名", "Custom Direct Domain"},
                      TextCase{"custom_direct_ip", ruleName("自定义直连IP"), "自定义直连IP", "Custom Direct IP"},
                      TextCase{"custom_proxy_domain", ruleName("自定义代理域名"), "自定义代理域名", "Custom Proxy Domain"},
                      TextCase{"custom_proxy_ip", ruleName("自定义代理IP"), "自定义代理IP", "Custom Proxy IP"},
                      TextCase{"proxy_app", ruleName("代理应用"), "代理应用", "Proxy App"},
                      TextCase{"direct_app", ruleName("直连应用"), "直连应用", "Direct App"},
                      TextCase{"white_direct_ip", ruleName("白名单直连IP"), "白名单直连IP", "White List Direct IP"},
                      TextCase{"default_proxy", ruleName("默认代理"), "默认代理", "Default Proxy"},
                      TextCase{"white_direct_domain", ruleName("白名单直连域名"), "白名单直连域名",
                               "White List Direct Domain"},
                      TextCase{"black_proxy_domain", ruleName("黑名单代理域名"), "黑名单代理域名",
                               "Black List Proxy Domain"},
                      TextCase{"black_proxy_ip", ruleName("黑名单代理IP"), "黑名单代理IP", "Black List Proxy IP"},
                      TextCase{"default_direct", ruleName("默认直连"), "默认直连", "Default Direct"},
                      TextCase{"global_direct_domain", ruleName("全局直连域名"), "全局直连域名", "Global Direct Domain"},
                      TextCase{"global_direct_ip", ruleName("全局直连IP"), "全局直连IP", "Global Direct IP"},
                      TextCase{"direct_dns_rule", ruleName("直连DNS服务器"), "直连DNS服务器", "Direct DNS Server"},
                      TextCase{"internal_dns_rule", ruleName("内部DNS谷歌/CF"), "内部DNS谷歌/CF", "Internal DNS Google/CF"},
                      TextCase{"proxy_dns_rule", ruleName("代理DNS服务器"), "代理DNS服务器", "Proxy DNS Server"},
                      TextCase{"user_rule_as_stored", ruleName("我的规则"), "我的规则", "我的规则"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name with the "A/AAAA" ending is a separate entry from the one without it. The migrated name
// holds both languages at once, and each language shows just its own part: "代理域名 A/AAAA" or "Proxy
// domains A/AAAA".
INSTANTIATE_TEST_SUITE_P(
    DnsRuleNames, TextTables,
    ::testing::Values(TextCase{"black_fake", dnsRuleName("黑名单代理A/AAAA"), "黑名单代理A/AAAA", "Blacklist Proxy A/AAAA"},
                      TextCase{"black", dnsRuleName("黑名单代理"), "黑名单代理", "Blacklist Proxy"},
                      TextCase{"white_fake", dnsRuleName("白名单代理A/AAAA"), "白名单代理A/AAAA", "Whitelist Proxy A/AAAA"},
                      TextCase{"white", dnsRuleName("白名单代理"), "白名单代理", "Whitelist Proxy"},
                      TextCase{"all_fake", dnsRuleName("全局代理A/AAAA"), "全局代理A/AAAA", "Proxy-All Proxy A/AAAA"},
                      TextCase{"all", dnsRuleName("全局代理"), "全局代理", "Proxy-All Proxy"},
                      TextCase{"direct_domains", dnsRuleName("直连域名"), "直连域名", "Direct domains"},
                      TextCase{"migrated_fake", dnsRuleName("代理域名(proxy domains) A/AAAA"), "代理域名 A/AAAA",
                               "Proxy domains A/AAAA"},
                      TextCase{"user_rule_as_stored", dnsRuleName("我的DNS规则"), "我的DNS规则", "我的DNS规则"}),
    [](const auto& info) { return std::string(info.param.name); });

// These built-in names are stored in English, so here it is the Chinese text that differs from the
// stored one and the English text that equals it.
INSTANTIATE_TEST_SUITE_P(
    BuiltInDnsServers, TextTables,
    ::testing::Values(TextCase{"fake", builtInServer("Fake DNS Server"), "虚假DNS服务器", "Fake DNS Server"},
                      TextCase{"proxy", builtInServer("Default Proxy DNS Server"), "默认代理DNS服务器", "Default Proxy DNS Server"},
                      TextCase{"direct", builtInServer("Default Direct DNS Server"), "默认直连DNS服务器", "Default Direct DNS Server"},
                      TextCase{"user_server_as_stored", builtInServer("My DNS"), "My DNS", "My DNS"},
                      TextCase{"user_server_named_as_a_rule", builtInServer("默认代理"), "默认代理", "默认代理"}),
    [](const auto& info) { return std::string(info.param.name); });

// Of the two selector tags just "代理" is translated; "香港" stands for a tag the user chose and is
// shown as stored.
INSTANTIATE_TEST_SUITE_P(
    TargetsAndServers, TextTables,
    ::testing::Values(TextCase{"proxy_selector", selectorLabel("代理"), "代理", "Proxy"},
                      TextCase{"other_selector", selectorLabel("香港"), "香港", "香港"},
                      TextCase{"server_fake", serverType(DnsServerType::fake), "Fake", "Fake"},
                      TextCase{"server_plain", serverType(DnsServerType::plain), "UDP/TCP", "UDP/TCP"},
                      TextCase{"server_doh", serverType(DnsServerType::doh), "HTTPS", "HTTPS"},
                      TextCase{"server_tls", serverType(DnsServerType::tls), "TLS", "TLS"},
                      TextCase{"server_quic", serverType(DnsServerType::quic), "QUIC", "QUIC"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace routing
