/*
 * Compares the rules of the three default route modes with text fixtures, and checks what a new
 * custom mode starts from. The preset functions return lists, which helpers pack into the config
 * messages so that a whole mode is compared with one parsed file. The parameterized tests run once
 * for each mode, and the plain tests cover how the presets relate to the builder's rules and to
 * newCustomRouteMode.
 */
#include "MessageBytes.h"
#include "PresetRouterRules.h"
#include "RouteModePresets.h"
#include "RouteModes.h"

#include <google/protobuf/text_format.h>

#include <QFile>

#include <gtest/gtest.h>

namespace routing {
namespace {

using settings::DefaultRouteMode;

// Uses EXPECT because a gtest ASSERT needs a function that returns void. After a failed open the
// text is empty, which parses to an empty message, so the caller's comparison still runs.
template <typename Message>
Message fixture(const std::string& file) {
    QFile in(QStringLiteral(ROUTING_FIXTURE_DIR "/route_mode_presets/") + QString::fromStdString(file));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file;
    Message message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(in.readAll().toStdString(), &message)) << file;
    return message;
}

x::RouterConfig routerConfigOf(const QList<x::RuleConfig>& rules) {
    x::RouterConfig config;
    for (const auto& rule : rules) *config.add_rules() = rule;
    return config;
}

x::DnsRules dnsRulesOf(const QList<x::DnsRuleConfig>& rules) {
    x::DnsRules config;
    for (const auto& rule : rules) *config.add_rules() = rule;
    return config;
}

// Gives the failed comparisons readable output, since the equality check itself only yields true
// or false.
std::string presetText(const google::protobuf::Message& message) {
    std::string out;
    google::protobuf::TextFormat::PrintToString(message, &out);
    return out;
}

// The name is both the start of the fixture file names and the suffix of the test name, so it must
// keep to letters, digits and underscores, as in "proxy_all".
struct PresetCase {
    const char* name;
    DefaultRouteMode mode;
    int routerRules;
};

class RouteModePresets : public ::testing::TestWithParam<PresetCase> {};

// Byte equality: a field the fixture leaves out is unset in the preset too.
TEST_P(RouteModePresets, EqualTheCheckedInFixture) {
    const PresetCase& c = GetParam();
    const x::RouterConfig router = routerConfigOf(defaultRouteModeRouterRules(c.mode));
    const x::DnsRules dns = dnsRulesOf(defaultRouteModeDnsPresets(c.mode));
    EXPECT_EQ(router.rules_size(), c.routerRules);
    // The DNS count is the same for the three modes, so it is not part of PresetCase.
    EXPECT_EQ(dns.rules_size(), 3);
    const auto wantedRouter = fixture<x::RouterConfig>(std::string(c.name) + ".router.textproto");
    const auto wantedDns = fixture<x::DnsRules>(std::string(c.name) + ".dns.textproto");
    EXPECT_TRUE(core_api::messagesEqual(router, wantedRouter)) << presetText(router);
    EXPECT_TRUE(core_api::messagesEqual(dns, wantedDns)) << presetText(dns);
}

// Each call hands out its own copies: changing one list leaves the next call's and the
// builder's shared rules as they were.
TEST_P(RouteModePresets, GiveANewListOfCopiesEachCall) {
    const PresetCase& c = GetParam();
    QList<x::RuleConfig> first = defaultRouteModeRouterRules(c.mode);
    QList<x::DnsRuleConfig> firstDns = defaultRouteModeDnsPresets(c.mode);
    // Every rule in both lists is renamed, so a rule shared with a later call would show up as
    // "changed" below.
    for (auto& rule : first) rule.set_rulename("changed");
    for (auto& rule : firstDns) rule.set_rulename("changed");
    EXPECT_EQ(defaultRouteModeRouterRules(c.mode)[0].rulename(), "内部DNS谷歌/CF");
    EXPECT_EQ(defaultRouteModeDnsPresets(c.mode)[2].rulename(), "直连域名");
    EXPECT_EQ(core::internalDnsProxyRule()->rulename(), "内部DNS谷歌/CF");
}

INSTANTIATE_TEST_SUITE_P(All, RouteModePresets,
                         ::testing::Values(PresetCase{"black", DefaultRouteMode::black, 11},
                                           PresetCase{"white", DefaultRouteMode::white, 11},
                                           PresetCase{"proxy_all", DefaultRouteMode::proxyAll, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The builder's default-mode lists are a different list: they lead with its two TUN DNS rules.
TEST(RouteModePresets, StayApartFromTheBuildersDefaultModeRules) {
    const core::RuleList builder = core::PresetRouterRules().defaultModeRouterRules(DefaultRouteMode::black);
    const QList<x::RuleConfig> presets = defaultRouteModeRouterRules(DefaultRouteMode::black);
    // 13 is the two leading rules plus the 11 of the black preset. It is asserted because the loop
    // indexes the list: presets[0] is compared with builder[2] and presets[10] with builder[12].
    ASSERT_EQ(builder.size(), std::size_t(13));
    for (int i = 0; i < presets.size(); ++i) EXPECT_TRUE(core_api::messagesEqual(*builder[std::size_t(i) + 2], presets[i]));
}

TEST(NewRouteMode, CopiesTheChosenPresetsOrStartsEmpty) {
    // No choice and a choice with an empty name both yield no mode, even when a preset was picked.
    EXPECT_FALSE(newCustomRouteMode(std::nullopt));
    EXPECT_FALSE(newCustomRouteMode(NewRouteModeChoice{"", DefaultRouteMode::black}));

    const auto empty = newCustomRouteMode(NewRouteModeChoice{" 我的 ", std::nullopt});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->name, " 我的 ");  // as typed
    EXPECT_EQ(empty->routerConfig.rules_size(), 0);
    EXPECT_EQ(empty->dnsRules.rules_size(), 0);

    // The copy is held against the same fixtures as the presets, so a new mode must carry both the
    // router and the DNS rules.
    const auto copied = newCustomRouteMode(NewRouteModeChoice{"复制", DefaultRouteMode::black});
    ASSERT_TRUE(copied);
    EXPECT_TRUE(core_api::messagesEqual(copied->routerConfig, fixture<x::RouterConfig>("black.router.textproto")));
    EXPECT_TRUE(core_api::messagesEqual(copied->dnsRules, fixture<x::DnsRules>("black.dns.textproto")));
}

} // namespace
} // namespace routing
