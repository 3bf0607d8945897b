#include "ConfigFixture.h"
#include "GoldenFile.h"

#include "x/proxy/proxy.pb.h"

#include <gmock/gmock.h>

namespace core::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

std::vector<std::string> names(const auto& repeated) {
    std::vector<std::string> result;
    for (const auto& item : repeated) result.push_back(item.name());
    return result;
}

std::vector<std::string> handlerTags(const x::OutboundConfig& outbound) {
    std::vector<std::string> tags;
    for (const auto& handler : outbound.handlers())
        tags.push_back(handler.has_outbound() ? handler.outbound().tag() : handler.chain().tag());
    return tags;
}

struct BuiltInCase {
    const char* golden;
    settings::DefaultRouteMode mode;
    std::size_t ruleCount;
    const char* internalProxyMember;
    friend void PrintTo(const BuiltInCase& value, std::ostream* out) { *out << value.golden; }
};

class BuiltInModeGolden : public ConfigFixture, public ::testing::WithParamInterface<BuiltInCase> {};

// TUN mode with every setting at its default: the mode's preset rules, the three built-in DNS
// servers and rules, the sets the rules name with "__internal_proxy__" last, the TUN adapter.
TEST_P(BuiltInModeGolden, TunWithDefaultSettings) {
    settings().setRoutingMode(GetParam().mode);
    const x::YxConfig config = build();

    EXPECT_TRUE(matchesGolden(config, supportDir(), QString::fromUtf8(GetParam().golden)));
    EXPECT_EQ(static_cast<std::size_t>(config.router().rules_size()), GetParam().ruleCount);
    EXPECT_THAT(names(config.dns().dnsservers()),
                ElementsAre("Fake DNS Server", "Default Proxy DNS Server", "Default Direct DNS Server"));
    const auto& internalProxy = *config.geo().greatdomainsets().rbegin();
    EXPECT_EQ(internalProxy.name(), "__internal_proxy__");
    EXPECT_THAT(internalProxy.innames(), ElementsAre(GetParam().internalProxyMember));
    EXPECT_FALSE(config.has_sysproxy());
    EXPECT_THAT(handlerTags(config.outbound()), ElementsAre("direct"));
    EXPECT_EQ(services.portRequests, std::vector<int>{1});
    EXPECT_EQ(services.downloadGeoCalls, 0);
    EXPECT_EQ(services.writeStaticGeoCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(All, BuiltInModeGolden,
                         ::testing::Values(BuiltInCase{"black_tun", settings::DefaultRouteMode::black, 13, "黑名单代理"},
                                           BuiltInCase{"white_tun", settings::DefaultRouteMode::white, 13, "白名单代理"},
                                           BuiltInCase{"proxyall_tun", settings::DefaultRouteMode::proxyAll, 11, "全局代理"}),
                         [](const auto& info) { return std::string(info.param.golden); });

// System-proxy mode with the proxy share on, each of its keys away from its default, a
// certificate and the debug log on: local inbounds on their own free ports, the shared inbound,
// no DNS servers.
TEST_F(ConfigFixture, SystemProxyWithProxyShareGolden) {
    settings().setInboundMode(settings::InboundMode::systemProxy);
    settings().setProxyShare(true);
    settings().setProxyShareListenAddress(QStringLiteral("192.168.7.2"));
    settings().setProxyShareListenPort(2080);
    settings().setSocksUdpAccociateAddress(QStringLiteral("203.0.113.9"));
    settings().setUpdateInterval(45);
    settings().setAutoUpdate(false);
    services.logger.logLevel = logging::CoreLoggerSettings::Level::Debug;
    services.logger.filePath = supportPath("debug_logs/2024-05-01 10_00_00.000.txt");
    const x::YxConfig config = build(std::string("CERTIFICATE BYTES"));

    EXPECT_TRUE(matchesGolden(config, supportDir(), QStringLiteral("black_system_proxy_share")));
    EXPECT_EQ(services.portRequests, (std::vector<int>{2, 1}));
    EXPECT_EQ(config.sysproxy().socksproxyport(), config.inboundmanager().handlers(0).port());
    EXPECT_EQ(config.sysproxy().httpproxyport(), config.inboundmanager().handlers(1).port());
    EXPECT_EQ(config.dns().dnsservers_size(), 0);
    EXPECT_EQ(config.dns().records_size(), 1);
    EXPECT_FALSE(config.has_tun());
    EXPECT_EQ(services.wintunCalls, 0);
}

class CustomModeGolden : public ConfigFixture {
protected:
    void SetUp() override {
        x::HandlerConfig node = fromText<x::HandlerConfig>(R"(outbound {
            tag: "香港01" address: "hk.example" port: 443
            protocol { [type.googleapis.com/x.proxy.VlessClientConfig] { id: "00000000-0000-0000-0000-000000000000" } }
        })");
        insertNode(12, node);
        insertNode(13, fromText<x::HandlerConfig>(R"(chain {
            tag: "链" handlers { tag: "hop1" address: "a.example" port: 1 } handlers { tag: "hop2" address: "b.example" port: 2 }
        })"));
        sql(QStringLiteral("INSERT INTO subscriptions (id, name, link, last_update, last_success_update) "
                           "VALUES (5, 'sub', 'https://sub.example', 0, 0)"));
        insertSelector("香港", fromText<x::SelectorConfig>(R"(tag: "stored tag is not used"
            filter { prefixes: "HK" inverse: true selected: true }
            strategy: LEAST_PING balanceStrategy: RANDOM landHandlers: 12)"));
        sql(QStringLiteral("INSERT INTO selector_handler_relations (selector_name, handler_id) VALUES ('香港', 13), ('香港', 12)"));
        sql(QStringLiteral("INSERT INTO selector_handler_group_relations (selector_name, group_name) VALUES ('香港', 'default')"));
        sql(QStringLiteral("INSERT INTO selector_subscription_relations (selector_name, subscription_id) VALUES ('香港', 5)"));
        // A stored selector no rule names, with relation rows of its own: none of them may
        // reach "香港".
        insertNode(14, fromText<x::HandlerConfig>(R"(outbound { tag: "日本01" address: "jp.example" port: 443 })"));
        sql(QStringLiteral("INSERT INTO outbound_handler_groups (name) VALUES ('日本组')"));
        sql(QStringLiteral("INSERT INTO subscriptions (id, name, link, last_update, last_success_update) "
                           "VALUES (6, 'other', 'https://other.example', 0, 0)"));
        insertSelector("日本", fromText<x::SelectorConfig>(R"(filter { prefixes: "JP" } strategy: LEAST_PING)"));
        sql(QStringLiteral("INSERT INTO selector_handler_relations (selector_name, handler_id) VALUES ('日本', 14)"));
        sql(QStringLiteral("INSERT INTO selector_handler_group_relations (selector_name, group_name) VALUES ('日本', '日本组')"));
        sql(QStringLiteral("INSERT INTO selector_subscription_relations (selector_name, subscription_id) VALUES ('日本', 6)"));
        insertAtomicIpSet("海外", fromText<x::GeoIPConfig>(R"(codes: "us")"));
        insertDnsServer(fromText<x::DnsServerConfig>(R"(name: "我的假DNS" fakeDnsServer { poolConfigs { cidr: "10.96.0.0/12" } })"));
        insertDnsServer(fromText<x::DnsServerConfig>(R"(name: "DoH" dohDnsServer { url: "https://dns.example/dns-query" })"));
        insertDnsServer(fromText<x::DnsServerConfig>(R"(name: "未使用" plainDnsServer { addresses: "9.9.9.9:53" })"));

        insertCustomMode("游戏模式", fromText<x::RouterConfig>(R"(
            rules { ruleName: "游戏直连" domainTags: "CN游戏" outboundTag: "direct" }
            rules { ruleName: "先点名小集合" dstIpTags: "自定义代理" outboundTag: "12" }
            rules { ruleName: "大IP集合" dstIpTags: "黑名单代理" selectorTag: "代理" }
            rules { ruleName: "后点名小集合" dstIpTags: "自定义直连" outboundTag: "direct" }
            rules { ruleName: "对立名" domainTags: "白名单代理" outboundTag: "12" }
            rules { ruleName: "海外IP" dstIpTags: "海外" outboundTag: "13" }
            rules { ruleName: "已删除节点" inboundTags: "tun" outboundTag: "99" }
            rules { ruleName: "香港应用" appTags: "游戏" selectorTag: "香港" }
            rules { ruleName: "缺失选择器" networks: UDP selectorTag: "缺失" }
            rules { ruleName: "兜底" matchAll: true selectorTag: "代理" })"),
                         fromText<x::DnsRules>(R"(
            rules { ruleName: "直连1" dnsServerName: "Default Direct DNS Server" domainTags: "自定义直连" }
            rules { ruleName: "直连2" dnsServerName: "Default Direct DNS Server" }
            rules { ruleName: "假" dnsServerName: "我的假DNS" domainTags: "GFW" includedTypes: DnsType_A fakeEnabled: true }
            rules { ruleName: "加密" dnsServerName: "DoH" domainTags: "私有" })"));
        settings().setRoutingMode(QStringLiteral("游戏模式"));
        settings().setProxySelectorManualMode(settings::ProxySelectorManualNodeSelectionMode::multiple);
        settings().setLandHandlerIds({12});
        settings().setFakeDns(false);
        settings().setTun46Setting(x::TunConfig::BOTH);
        settings().setEnableSniffingTun(false);
        settings().setUpdateInterval(1440);
        settings().setAutoUpdate(false);
    }
};

TEST_F(CustomModeGolden, TunGolden) {
    const x::YxConfig config = build();
    EXPECT_TRUE(matchesGolden(config, supportDir(), QStringLiteral("custom_tun")));

    // The two TUN DNS rules come first, then the stored rules.
    EXPECT_EQ(config.router().rules(0).rulename(), "default-dns go dns handler");
    EXPECT_EQ(config.router().rules(1).rulename(), "dns reject");
    EXPECT_EQ(config.router().rules_size(), 12);
    // Servers in order of first mention, each once; the unnamed stored server is not sent.
    EXPECT_THAT(names(config.dns().dnsservers()), ElementsAre("Default Direct DNS Server", "我的假DNS", "DoH"));
    // A stored fake server gets the pool size and the fakeDns setting the built-in one has.
    const auto& fake = config.dns().dnsservers(1).fakednsserver();
    EXPECT_EQ(fake.poolconfigs(0).lrusize(), 65535u);
    EXPECT_FALSE(fake.enabled());
    // Node 12 once per rule naming it, the deleted node 99 skipped.
    EXPECT_THAT(handlerTags(config.outbound()), ElementsAre("direct", "12", "12", "13"));
    EXPECT_EQ(config.outbound().handlers(3).chain().handlers(0).tag(), "hop1");
    // "自定义代理" named before the large set that includes it is listed twice; "自定义直连"
    // named after it once.
    EXPECT_THAT(names(config.geo().atomicipsets()), ElementsAre("自定义代理", "GFW", "自定义代理", "自定义直连", "海外"));
    // The opposite name brings in the stored set.
    EXPECT_THAT(names(config.geo().greatdomainsets()), ElementsAre("白名单直连"));
    // The auto selector's filter comes from the relation rows only; the missing one is left out.
    ASSERT_EQ(config.selectors().selectors_size(), 2);
    EXPECT_EQ(config.selectors().selectors(0).tag(), "代理");
    EXPECT_EQ(config.selectors().selectors(1).tag(), "香港");
    EXPECT_THAT(config.selectors().selectors(1).filter().handlerids(), UnorderedElementsAre(13u, 12u));
    EXPECT_FALSE(config.selectors().selectors(1).filter().selected());
    // A set with codes and no file points at the full GeoIP file, which is fetched once.
    EXPECT_EQ(services.downloadGeoCalls, 1);
    EXPECT_EQ(services.notices,
              (QStringList{QStringLiteral("show 60 GeoSite or GeoIP file not found, downloading..."),
                           QStringLiteral("hide")}));
}

// In system-proxy mode a custom mode keeps its rules, but DNS carries only the records.
TEST_F(CustomModeGolden, SystemProxyKeepsRulesWithoutDnsServers) {
    settings().setInboundMode(settings::InboundMode::systemProxy);
    const x::YxConfig config = build();
    EXPECT_EQ(config.router().rules(0).rulename(), "default-dns go dns handler");
    EXPECT_EQ(config.dns().dnsservers_size(), 0);
    EXPECT_EQ(config.dns().dnsrules_size(), 0);
    EXPECT_EQ(config.dns().records_size(), 1);
}

} // namespace
} // namespace core::testing
