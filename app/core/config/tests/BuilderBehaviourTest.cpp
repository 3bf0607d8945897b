#include "ConfigFixture.h"

#include "MessageBytes.h"
#include "SelectorSection.h"
#include "ConfigRowReader.h"
#include "Connection.h"
#include "CoreConfigException.h"
#include "RouterSection.h"

#include "CapturedLog.h"

#include <QFile>

#include <gmock/gmock.h>

namespace core::testing {
namespace {

using ::testing::ElementsAre;
using engine::testing::CapturedLog;

struct Tun46Case {
    const char* name;
    x::TunConfig::Tun46Setting setting;
    std::optional<bool> answer;  // none: the lookup fails
    int expectedCalls;
    bool expectedFlag;
    friend void PrintTo(const Tun46Case& value, std::ostream* out) { *out << value.name; }
};

class Tun46 : public ConfigFixture, public ::testing::WithParamInterface<Tun46Case> {};

TEST_P(Tun46, AsksTheCoreUnlessBothAndFallsBackToTrue) {
    settings().setTun46Setting(GetParam().setting);
    if (GetParam().answer) services.v6Answer = *GetParam().answer;
    else services.v6Failure = QStringLiteral("core API unreachable");
    const x::TunConfig tun = build().tun();
    EXPECT_EQ(services.v6Calls, GetParam().expectedCalls);
    EXPECT_EQ(tun.defaultnichasglobalipv6(), GetParam().expectedFlag);
    EXPECT_EQ(tun.tun46setting(), GetParam().setting);
}

INSTANTIATE_TEST_SUITE_P(All, Tun46,
                         ::testing::Values(Tun46Case{"both", x::TunConfig::BOTH, false, 0, true},
                                           Tun46Case{"four_only", x::TunConfig::FOUR_ONLY, false, 1, false},
                                           Tun46Case{"dynamic", x::TunConfig::DYNAMIC, true, 1, true},
                                           Tun46Case{"lookup_fails", x::TunConfig::DYNAMIC, std::nullopt, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

using BuilderBehaviour = ConfigFixture;

TEST_F(BuilderBehaviour, ControlPortSkipsAPortHandedToAnInbound) {
    settings().setInboundMode(settings::InboundMode::systemProxy);
    services.scriptedPorts = {41001, 41002, 41002, 41007};
    const x::YxConfig config = build();
    EXPECT_EQ(config.grpc().port(), 41007u);
    EXPECT_EQ(services.portRequests, (std::vector<int>{2, 1, 1}));
}

TEST_F(BuilderBehaviour, EveryBuildReadsRowsAndPortsAfresh) {
    const x::YxConfig first = build();
    sql(QStringLiteral("INSERT INTO cidrs (ip_set_name, cidr) VALUES ('自定义直连', ?)"),
        {blob(fromText<x::common::geo::CIDR>(R"(ip: "\300\250\000\000" prefix: 16)"))});
    settings().setEnableSniffingTun(false);
    const x::YxConfig second = build();

    EXPECT_EQ(first.geo().atomicipsets(0).cidrs_size(), 1);
    EXPECT_EQ(second.geo().atomicipsets(0).name(), "自定义直连");
    EXPECT_EQ(second.geo().atomicipsets(0).cidrs_size(), 2);
    EXPECT_FALSE(second.dispatcher().sniff().enabled());
    EXPECT_NE(first.grpc().port(), second.grpc().port());
}

TEST_F(BuilderBehaviour, ChangingABuiltConfigurationLeavesThePresetsAlone) {
    x::YxConfig first = build();
    for (auto& rule : *first.mutable_router()->mutable_rules()) {
        rule.set_rulename("changed");
        rule.add_domaintags("changed");
    }
    const x::YxConfig second = build();
    EXPECT_EQ(second.router().rules(0).rulename(), "default-dns go dns handler");
    EXPECT_TRUE(core_api::messagesEqual(*builder().presets().defaultDnsRule(), second.router().rules(0)));
    for (const SharedRule& rule : builder().presets().defaultModeRouterRules(settings::DefaultRouteMode::black))
        EXPECT_NE(rule->rulename(), "changed");
}

TEST_F(BuilderBehaviour, ModesAreReadOnceSoSectionsAgree) {
    // The user switches to system-proxy mode while the build waits for the TUN driver.
    services.duringEnsureWintun = [this] { settings().setInboundMode(settings::InboundMode::systemProxy); };
    const x::YxConfig config = build();
    EXPECT_TRUE(config.has_tun());
    EXPECT_FALSE(config.has_sysproxy());
    EXPECT_EQ(config.inboundmanager().handlers_size(), 0);
    EXPECT_EQ(config.dns().dnsservers_size(), 3);
    EXPECT_EQ(config.dispatcher().sniff().destinationoverride_size(), 0);
}

TEST_F(BuilderBehaviour, MissingSimplifiedGeoFileIsWrittenFromTheAssets) {
    ASSERT_TRUE(QFile::remove(supportPath("geoip_simplified.dat")));
    build();
    EXPECT_EQ(services.writeStaticGeoCalls, 1);
    build();
    EXPECT_EQ(services.writeStaticGeoCalls, 1);
}

class FullGeoFiles : public ConfigFixture {
public:
    FullGeoFiles() {
        insertAtomicDomainSet("美国", fromText<x::GeositeConfig>(R"(codes: "us")"));
        insertCustomMode("测试", fromText<x::RouterConfig>(R"(rules { domainTags: "美国" selectorTag: "代理" })"));
        settings().setRoutingMode(QStringLiteral("测试"));
    }
};

TEST_F(FullGeoFiles, SetWithCodesAndNoFilePointsAtTheFullFile) {
    touch("geosite.dat");
    touch("geoip.dat");
    const x::YxConfig config = build();
    EXPECT_EQ(QString::fromStdString(config.geo().atomicdomainsets(0).geosite().filepath()),
              supportPath("geosite.dat"));
    EXPECT_EQ(services.downloadGeoCalls, 0);
    EXPECT_TRUE(services.notices.isEmpty());
}

TEST_F(FullGeoFiles, FailedDownloadHidesTheNoticeAndFailsWhileAFileIsMissing) {
    touch("geosite.dat");
    services.language = settings::Language::zh;
    services.downloadFailure = QStringLiteral("all download failed");
    services.downloadWritesFiles = false;
    EXPECT_EQ(buildError(), "CoreConfigException: GeoSite or GeoIP file download failed: all download failed");
    EXPECT_EQ(services.downloadGeoCalls, 1);
    EXPECT_EQ(services.notices, (QStringList{QStringLiteral("show 60 GeoSite 或 GeoIP 文件不存在，正在下载..."),
                                             QStringLiteral("hide")}));
}

TEST_F(FullGeoFiles, FailedDownloadThatLeftBothFilesDoesNotFailTheBuild) {
    // The files arrived but the core could not reduce them afterwards.
    services.downloadFailure = QStringLiteral("processGeoFiles failed");
    EXPECT_EQ(buildError(), "");
    EXPECT_EQ(services.downloadGeoCalls, 1);
    EXPECT_EQ(services.notices.size(), 2);
}

struct ProxySelectorCase {
    const char* name;
    settings::ProxySelectorMode mode;
    bool deleteStoredRow;
    std::string expected;  // text form of the selectors section
    friend void PrintTo(const ProxySelectorCase& value, std::ostream* out) { *out << value.name; }
};

class ProxySelector : public ConfigFixture, public ::testing::WithParamInterface<ProxySelectorCase> {};

TEST_P(ProxySelector, ManualFromSettingsAutoFromTheStoredRow) {
    settings().setProxySelectorMode(GetParam().mode);
    settings().setProxySelectorManualMode(settings::ProxySelectorManualNodeSelectionMode::single);
    settings().setProxySelectorManualMultipleBalanceStrategy(x::SelectorConfig::MEMORY);
    if (GetParam().deleteStoredRow) sql(QStringLiteral("DELETE FROM handler_selectors WHERE name = '代理'"));
    const x::YxConfig config = build();
    EXPECT_TRUE(core_api::messagesEqual(config.selectors(), fromText<x::SelectorsConfig>(GetParam().expected)))
        << config.selectors().DebugString();
}

INSTANTIATE_TEST_SUITE_P(
    All, ProxySelector,
    ::testing::Values(
        ProxySelectorCase{"manual_single_balances_randomly", settings::ProxySelectorMode::manual, false,
                          R"(selectors { tag: "代理" filter { selected: true } strategy: ALL balanceStrategy: RANDOM })"},
        ProxySelectorCase{"manual_needs_no_stored_row", settings::ProxySelectorMode::manual, true,
                          R"(selectors { tag: "代理" filter { selected: true } strategy: ALL balanceStrategy: RANDOM })"},
        ProxySelectorCase{"auto_reads_the_stored_row", settings::ProxySelectorMode::auto_, false,
                          R"(selectors { tag: "代理" filter { all: true } strategy: LEAST_PING balanceStrategy: MEMORY })"},
        ProxySelectorCase{"auto_without_a_row_leaves_it_out", settings::ProxySelectorMode::auto_, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuilderBehaviour, StoredFakeServerWithoutPoolsGetsTheDefaultPools) {
    insertDnsServer(fromText<x::DnsServerConfig>(R"(name: "空池" fakeDnsServer {})"));
    insertCustomMode("测试", fromText<x::RouterConfig>(R"(rules { matchAll: true outboundTag: "direct" })"),
                     fromText<x::DnsRules>(R"(rules { dnsServerName: "空池" } rules { dnsServerName: "Fake DNS Server" })"));
    settings().setRoutingMode(QStringLiteral("测试"));
    const x::DnsConfig dns = build().dns();
    const auto expected = fromText<x::DnsConfig>(R"(
        records { domain: "router.lan" ip: "192.168.1.1" }
        dnsServers { name: "空池" fakeDnsServer { poolConfigs { cidr: "198.18.0.0/15" lruSize: 65535 }
                                                  poolConfigs { cidr: "fc00::/18" lruSize: 65535 } enabled: true } }
        dnsServers { name: "Fake DNS Server" fakeDnsServer { poolConfigs { cidr: "198.18.0.0/15" lruSize: 65535 }
                                                             poolConfigs { cidr: "fc00::/18" lruSize: 65535 } enabled: true } }
        dnsRules { dnsServerName: "空池" } dnsRules { dnsServerName: "Fake DNS Server" })");
    EXPECT_TRUE(core_api::messagesEqual(dns, expected)) << dns.DebugString();
}

TEST_F(BuilderBehaviour, ANodeStoredWithNeitherOutboundNorChainIsLeftOutAndLogged) {
    insertNode(12, fromText<x::HandlerConfig>(R"(outbound { address: "hk.example" port: 443 })"));
    insertNode(14, x::HandlerConfig());
    insertCustomMode("测试", fromText<x::RouterConfig>(R"(
        rules { domainTags: "GFW" outboundTag: "14" }
        rules { dstIpTags: "CN" outboundTag: "12" }
        rules { matchAll: true outboundTag: "14" })"));
    settings().setRoutingMode(QStringLiteral("测试"));
    const CapturedLog log;
    const x::YxConfig config = build();
    std::vector<std::string> tags;
    for (const x::HandlerConfig& handler : config.outbound().handlers()) {
        ASSERT_NE(handler.handler_case(), x::HandlerConfig::HANDLER_NOT_SET) << config.outbound().DebugString();
        tags.push_back(handler.has_outbound() ? handler.outbound().tag() : handler.chain().tag());
    }
    EXPECT_THAT(tags, ElementsAre("direct", "12"));
    EXPECT_TRUE(log.contains("info node 14 has no outbound or chain config, left out")) << log.text();
}

TEST_F(BuilderBehaviour, SelectorTagsOfARouter) {
    const auto router = fromText<x::RouterConfig>(
        R"(rules { selectorTag: "香港" } rules { outboundTag: "direct" } rules { selectorTag: "香港" })");
    EXPECT_FALSE(usesProxySelector(router));
    EXPECT_THAT(usedSelectorTags(router), ElementsAre("香港", "香港"));
    EXPECT_TRUE(usesProxySelector(fromText<x::RouterConfig>(R"(rules { selectorTag: "代理" })")));
}

// The settings store reads an index out of range as black; a stored mode can still name no mode.
TEST(RouterSection, AModeThatIsNoModeFailsTheBuild) {
    QTemporaryDir dir;
    const auto connection = db::Connection::open(dir.filePath("empty.db"));
    ConfigRowReader reader(*connection);
    try {
        buildRouterRules(reader, static_cast<settings::DefaultRouteMode>(7), PresetRouterRules());
        FAIL() << "built";
    } catch (const CoreConfigException& error) {
        EXPECT_EQ(error.message(), "未知的路由模式 7");
    }
}

} // namespace
} // namespace core::testing
