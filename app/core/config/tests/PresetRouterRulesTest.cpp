#include "PresetRouterRules.h"

#include <gmock/gmock.h>

namespace core {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> ruleNames(const RuleList& rules) {
    std::vector<std::string> names;
    for (const auto& rule : rules) names.push_back(rule->rulename());
    return names;
}

TEST(PresetRouterRules, ModeListsInOrder) {
    const PresetRouterRules presets;
    EXPECT_THAT(ruleNames(presets.defaultModeRouterRules(settings::DefaultRouteMode::black)),
                ElementsAre("default-dns go dns handler", "dns reject", "内部DNS谷歌/CF", "内部DNS阿里云/CF",
                            "代理DNS服务器", "直连DNS服务器", "代理应用", "直连应用", "自定义直连IP", "自定义直连域名",
                            "黑名单代理IP", "黑名单代理域名", "默认直连"));
    EXPECT_THAT(ruleNames(presets.whiteListRouterRules()),
                ElementsAre("自定义代理域名", "自定义代理IP", "白名单直连IP", "白名单直连域名", "默认代理"));
    EXPECT_THAT(ruleNames(presets.proxyAllRouterRules()), ElementsAre("全局直连IP", "全局直连域名", "默认代理"));
    EXPECT_EQ(presets.defaultModeRouterRules(settings::DefaultRouteMode::white).size(), 13u);
    EXPECT_EQ(presets.defaultModeRouterRules(settings::DefaultRouteMode::proxyAll).size(), 11u);
}

// Six rules belong to one builder, four to the process; the rest are made per call.
TEST(PresetRouterRules, SharedRulesAreTheSameObjectsAndOthersAreNew) {
    const PresetRouterRules presets;
    const PresetRouterRules other;
    const RuleList first = presets.defaultModeRouterRules(settings::DefaultRouteMode::black);
    const RuleList second = presets.defaultModeRouterRules(settings::DefaultRouteMode::black);
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i]->rulename());
        const bool perCall = first[i]->rulename().find("黑名单") != std::string::npos ||
                             first[i]->rulename() == "默认直连" || first[i]->rulename().ends_with("应用");
        EXPECT_EQ(first[i] == second[i], !perCall);
    }
    EXPECT_NE(presets.defaultDnsRule(), other.defaultDnsRule());
    EXPECT_EQ(presets.commonRouterRules()[2], other.commonRouterRules()[2]);
    EXPECT_EQ(presets.commonRouterRules()[2], internalDnsProxyRule());
}

} // namespace
} // namespace core
