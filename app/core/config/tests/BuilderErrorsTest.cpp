#include "ConfigFixture.h"

namespace core::testing {
namespace {

struct ErrorCase {
    const char* name;
    std::function<void(ConfigFixture&, settings::SettingsStore&, FakeServices&)> arrange;
    std::string expected;
    friend void PrintTo(const ErrorCase& value, std::ostream* out) { *out << value.name; }
};

class BuildErrors : public ConfigFixture, public ::testing::WithParamInterface<ErrorCase> {};

// A custom mode "测试" with these router rules (and DNS rules), made the active mode.
void useCustomMode(ConfigFixture& fixture, settings::SettingsStore& settings, const std::string& rules,
                   const std::string& dnsRules = {}) {
    fixture.insertCustomMode("测试", fromText<x::RouterConfig>(rules), fromText<x::DnsRules>(dnsRules));
    settings.setRoutingMode(QStringLiteral("测试"));
}

TEST_P(BuildErrors, FailWithTheMessageOfTheFirstFailingSection) {
    GetParam().arrange(*this, settings(), services);
    EXPECT_EQ(buildError(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    All, BuildErrors,
    ::testing::Values(
        ErrorCase{"custom_mode_missing",
                  [](auto&, auto& s, auto&) { s.setRoutingMode(QStringLiteral("不存在")); },
                  "CoreConfigException: Route mode 不存在 not found"},
        ErrorCase{"ip_set_missing",
                  [](auto& f, auto& s, auto&) { useCustomMode(f, s, R"(rules { dstIpTags: "无" outboundTag: "direct" })"); },
                  "CoreConfigException: IP set 无 not found"},
        ErrorCase{"ip_set_member_missing",
                  [](auto& f, auto& s, auto&) {
                      f.insertGreatIpSet("大", {"自定义直连", "缺"}, {});
                      useCustomMode(f, s, R"(rules { dstIpTags: "大" outboundTag: "direct" })");
                  },
                  "CoreConfigException: IP set 缺 not found"},
        ErrorCase{"domain_set_missing",
                  [](auto& f, auto& s, auto&) { useCustomMode(f, s, R"(rules { domainTags: "无" outboundTag: "direct" })"); },
                  "CoreConfigException: Domain set 无 not found"},
        ErrorCase{"domain_set_missing_in_dns_rule",
                  [](auto& f, auto& s, auto&) {
                      useCustomMode(f, s, R"(rules { matchAll: true outboundTag: "direct" })",
                                    R"(rules { dnsServerName: "Default Direct DNS Server" domainTags: "无" })");
                  },
                  "CoreConfigException: Domain set 无 not found"},
        ErrorCase{"domain_set_member_missing",
                  [](auto& f, auto& s, auto&) {
                      f.insertGreatDomainSet("大", "", {"GFW"}, {"缺"});
                      useCustomMode(f, s, R"(rules { domainTags: "大" outboundTag: "direct" })");
                  },
                  "CoreConfigException: Domain set 缺 not found"},
        ErrorCase{"domain_set_includes_itself",
                  [](auto& f, auto& s, auto&) {
                      f.insertGreatDomainSet("环", "", {"GFW", "环"}, {});
                      useCustomMode(f, s, R"(rules { domainTags: "环" outboundTag: "direct" })");
                  },
                  "CoreConfigException: Domain set 环 includes itself"},
        ErrorCase{"domain_set_includes_its_opposite_name",
                  [](auto& f, auto& s, auto&) {
                      f.insertGreatDomainSet("环", "反环", {"GFW"}, {"反环"});
                      useCustomMode(f, s, R"(rules { domainTags: "反环" outboundTag: "direct" })");
                  },
                  "CoreConfigException: Domain set 环 includes itself"},
        ErrorCase{"domain_sets_include_each_other",
                  [](auto& f, auto& s, auto&) {
                      f.insertGreatDomainSet("甲", "", {"乙"}, {});
                      f.insertGreatDomainSet("乙", "", {"CN"}, {"甲"});
                      useCustomMode(f, s, R"(rules { domainTags: "甲" outboundTag: "direct" })");
                  },
                  "CoreConfigException: Domain set 甲 includes itself"},
        ErrorCase{"two_domain_sets_answer_to_one_name",
                  [](auto& f, auto& s, auto&) {
                      f.insertGreatDomainSet("重", "", {"CN"}, {});
                      f.insertGreatDomainSet("另", "重", {"GFW"}, {});
                      useCustomMode(f, s, R"(rules { domainTags: "重" outboundTag: "direct" })");
                  },
                  "AppError: Expected at most one row, found 2"},
        ErrorCase{"dns_server_missing",
                  [](auto& f, auto& s, auto&) {
                      useCustomMode(f, s, R"(rules { matchAll: true outboundTag: "direct" })",
                                    R"(rules { dnsServerName: "无" })");
                  },
                  "CoreConfigException: DNS server 无 not found"},
        ErrorCase{"dns_error_comes_before_the_router_error",
                  [](auto& f, auto& s, auto&) {
                      useCustomMode(f, s, R"(rules { domainTags: "无集合" outboundTag: "direct" })",
                                    R"(rules { dnsServerName: "无服务器" })");
                  },
                  "CoreConfigException: DNS server 无服务器 not found"},
        ErrorCase{"outbound_tag_not_decimal",
                  [](auto& f, auto& s, auto&) { useCustomMode(f, s, R"(rules { matchAll: true outboundTag: "12a" })"); },
                  "AppError: Invalid radix-10 number: 12a"},
        ErrorCase{"wintun_download_failed",
                  [](auto&, auto&, auto& fakes) { fakes.wintunFailure = QStringLiteral("download failed: 404"); },
                  "CoreConfigException: Wintun.dll download failed: download failed: 404"},
        ErrorCase{"geo_download_failed",
                  [](auto& f, auto& s, auto& fakes) {
                      f.insertAtomicIpSet("海外", fromText<x::GeoIPConfig>(R"(codes: "us")"));
                      useCustomMode(f, s, R"(rules { dstIpTags: "海外" outboundTag: "direct" })");
                      fakes.downloadFailure = QStringLiteral("all download failed");
                      fakes.downloadWritesFiles = false;
                  },
                  "CoreConfigException: GeoSite or GeoIP file download failed: all download failed"},
        ErrorCase{"landing_node_deleted_english",
                  [](auto&, auto& s, auto&) { s.setLandHandlerIds({7}); },
                  "CoreConfigException: Selector Proxy uses a deleted node as landing node, please remove it and "
                  "retry"},
        ErrorCase{"landing_node_deleted_chinese",
                  [](auto&, auto& s, auto& fakes) {
                      s.setLandHandlerIds({7});
                      fakes.language = settings::Language::zh;
                  },
                  "CoreConfigException: 选择器代理使用已删除的节点作为落地节点，请删除该落地节点并重试"},
        ErrorCase{"stored_selector_landing_node_deleted",
                  [](auto& f, auto& s, auto&) {
                      f.insertSelector("香港", fromText<x::SelectorConfig>(R"(filter { all: true } landHandlers: 8)"));
                      useCustomMode(f, s, R"(rules { matchAll: true selectorTag: "香港" })");
                  },
                  "CoreConfigException: Selector 香港 uses a deleted node as landing node, please remove it and retry"},
        // A stored node that does not parse fails the build with the parser's reason.
        ErrorCase{"stored_node_does_not_parse",
                  [](auto& f, auto& s, auto&) {
                      f.sql(QStringLiteral("INSERT INTO outbound_handlers (id, selected, country_code, sni, server_ip, "
                                           "config) VALUES (5, 0, '', '', '', x'0aff')"));
                      useCustomMode(f, s, R"(rules { matchAll: true outboundTag: "5" })");
                  },
                  "AppError: Invalid encoding of x.HandlerConfig: malformed input or nesting deeper than 64 levels"},
        ErrorCase{"free_port_lookup_failed",
                  [](auto&, auto& s, auto& fakes) {
                      s.setInboundMode(settings::InboundMode::systemProxy);
                      fakes.portFailure = QStringLiteral("no free port");
                  },
                  "AppError: no free port"},
        ErrorCase{"free_ports_not_distinct",
                  [](auto&, auto& s, auto& fakes) {
                      s.setInboundMode(settings::InboundMode::systemProxy);
                      fakes.scriptedPorts = {41001, 41001};
                  },
                  "AppError: Could not find two distinct free ports"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace core::testing
