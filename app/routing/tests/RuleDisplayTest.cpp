/*
 * Pins down how a rule is shown in a list: the label of its target and the summary lines of its
 * conditions, for router rules and for DNS rules. Rules are parsed from text, passed to the
 * display functions with English and Chinese localizations, and compared with complete expected
 * values, so order and punctuation count as well as wording. Built-in names are translated; names
 * given by the user appear as stored.
 */
#include "AppLocalizations.h"
#include "DnsRuleDisplay.h"
#include "RuleDisplay.h"

#include "TestMessages.h"

#include <gtest/gtest.h>

namespace routing {
namespace {

using testing::kEn;
using testing::kZh;

using testing::parsed;

// The rule is message text, parsed once and then labelled in both languages.
struct TargetCase {
    const char* name;
    const char* rule;
    RuleTargetLabel zh;
    RuleTargetLabel en;
};

TEST(RuleTargetLabels, FollowTheTwoTags) {
    // The outbound tag is looked at first: "direct" wins even beside a selector, and other
    // non-empty text means a node. The selector shows when the outbound tag is empty, and with
    // both empty the rule blocks. A node label has empty text and carries the parsed number, so
    // "+7" gives 7; a value too large for the number type is treated like text that is no number.
    const TargetCase cases[] = {
        {"direct", R"(outboundTag: "direct")", {RuleTargetKind::direct, "直连"}, {RuleTargetKind::direct, "Direct"}},
        {"direct_wins_over_selector", R"(outboundTag: "direct" selectorTag: "代理")", {RuleTargetKind::direct, "直连"},
         {RuleTargetKind::direct, "Direct"}},
        {"both_empty_block", "", {RuleTargetKind::block, "屏蔽"}, {RuleTargetKind::block, "Block"}},
        {"node", R"(outboundTag: "12")", {RuleTargetKind::node, "", 12}, {RuleTargetKind::node, "", 12}},
        {"node_with_sign", R"(outboundTag: "+7")", {RuleTargetKind::node, "", 7}, {RuleTargetKind::node, "", 7}},
        // Not a decimal number: an empty chip and no lookup at all.
        {"node_not_decimal", R"(outboundTag: "12a")", {RuleTargetKind::node, ""}, {RuleTargetKind::node, ""}},
        {"node_name_as_tag", R"(outboundTag: "香港01")", {RuleTargetKind::node, ""}, {RuleTargetKind::node, ""}},
        {"node_too_large", R"(outboundTag: "99999999999999999999")", {RuleTargetKind::node, ""}, {RuleTargetKind::node, ""}},
        {"proxy_selector", R"(selectorTag: "代理")", {RuleTargetKind::selector, "代理"}, {RuleTargetKind::selector, "Proxy"}},
        {"other_selector", R"(selectorTag: "香港")", {RuleTargetKind::selector, "香港"}, {RuleTargetKind::selector, "香港"}},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rule = parsed<x::RuleConfig>(c.rule);
        EXPECT_EQ(ruleTargetLabel(rule, kZh), c.zh);
        EXPECT_EQ(ruleTargetLabel(rule, kEn), c.en);
    }
}

TEST(RouterRuleSummary, ListsTheConditionsInTheirFixedOrder) {
    // The fields are written in a different order from the expected lines, which shows that the
    // order comes from the summary and not from the text. The CIDR and explicit domain fields are
    // set as well and must produce no line.
    const auto rule = parsed<x::RuleConfig>(R"(
        dstIpTags: "黑名单代理" appIds { type: Prefix value: "C:\\Tools\\" } appIds { value: "chrome" }
        appTags: "代理" domainTags: "甲" domainTags: "乙" fakeIp: true
        inboundTags: "tun" inboundTags: "socks" matchAll: true
        dstCidrs: "10.0.0.0/8" srcCidrs: "1.1.1.1/32" geoDomains { value: "x" })");
    // Inbound tags carry their own ", " except for the last one, unlike the domain sets. An app
    // without a type reads as Keyword, the field's default. The doubled backslashes are escapes of
    // the message text, so the value holds single ones.
    EXPECT_EQ(routerRuleSummary(rule, kEn),
              (QList<SummaryLine>{{"Match All", {}},
                                  {"Inbound:", {"tun, ", "socks"}},
                                  {"Fake IP", {}},
                                  {"Domain Set:", {"甲", "乙"}},
                                  {"App Set:", {"Proxy"}},
                                  {"App:", {R"((Prefix)C:\Tools\)", "(Keyword)chrome"}},
                                  {"Destination IP Set:", {"Blacklist Proxy"}}}));
    EXPECT_EQ(routerRuleSummary(rule, kZh),
              (QList<SummaryLine>{{"匹配所有", {}},
                                  {"入站:", {"tun, ", "socks"}},
                                  {"Fake IP", {}},
                                  {"域名集合:", {"甲", "乙"}},
                                  {"应用集合:", {"代理"}},
                                  {"应用:", {R"((前缀)C:\Tools\)", "(关键字)chrome"}},
                                  {"目标IP集合:", {"黑名单代理"}}}));
}

TEST(RouterRuleSummary, MatchAllAloneIsOneLine) {
    EXPECT_EQ(routerRuleSummary(parsed<x::RuleConfig>("matchAll: true"), kEn), (QList<SummaryLine>{{"Match All", {}}}));
    // A router rule whose conditions have no line gives an empty summary; "Match All" comes from
    // the matchAll field and is not inferred.
    EXPECT_TRUE(routerRuleSummary(parsed<x::RuleConfig>(R"(dstCidrs: "10.0.0.0/8")"), kEn).isEmpty());
}

TEST(DnsRuleSummary, MatchAllOnlyWithoutAnyCondition) {
    struct Case {
        const char* rule;
        QList<SummaryLine> en;
        QList<SummaryLine> zh;
    };
    // Here "Match All" is inferred from the absence of conditions, so the empty rule gets it. In
    // the last case the domain sets come before the types although the text has them the other way
    // round, and the types keep their stored order, AAAA before A.
    const Case cases[] = {
        {"", {{"Match All", {}}}, {{"匹配所有", {}}}},
        // Explicit domains count as a condition but have no line.
        {R"(domains { value: "a.com" })", {}, {}},
        {R"(includedTypes: DnsType_AAAA includedTypes: DnsType_A domainTags: "黑名单代理" domainTags: "我的")",
         {{"Domain Set:", {"Blacklist Proxy", "我的"}}, {"Type:", {"DnsType_AAAA", "DnsType_A"}}},
         {{"域名集合:", {"黑名单代理", "我的"}}, {"类型:", {"DnsType_AAAA", "DnsType_A"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto rule = parsed<x::DnsRuleConfig>(c.rule);
        EXPECT_EQ(dnsRuleSummary(rule, kEn), c.en);
        EXPECT_EQ(dnsRuleSummary(rule, kZh), c.zh);
    }
}

} // namespace
} // namespace routing
