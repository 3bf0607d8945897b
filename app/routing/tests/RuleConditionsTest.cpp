/*
 * Exercises the helpers that edit a rule's condition lists, sort domains into chips, fill the set
 * menus and reorder rules. The tests build messages in memory, by setters or from text, hand them
 * to a helper and compare the returned value or the message's one-line text, so neither a database
 * nor an event loop takes part. Labels depend on the language passed in, while the stored names
 * beside them do not. Several tests edit one message step by step, so an expectation there relies
 * on the edits above it.
 */
#include "AppLocalizations.h"
#include "RuleConditions.h"
#include "RuleLists.h"
#include "SetMenus.h"
#include "TestMessages.h"

#include <gtest/gtest.h>

namespace routing {
namespace {

using Domain = x::common::geo::Domain;
using testing::parsed;

using testing::kEn;
using testing::kZh;

// Leaves the attribute list empty, which matters where messages are compared whole.
Domain domain(Domain::Type type, const char* value) {
    Domain d;
    d.set_type(type);
    d.set_value(value);
    return d;
}

// The list grows to tun, socks, tun, with the empty tag refused. Removing one "tun" leaves socks,
// tun; had the last match gone instead, the order would be tun, socks.
TEST(ConditionLists, InboundTagsAppendRepeatsAndRemoveTheFirstEqual) {
    x::RuleConfig rule;
    EXPECT_TRUE(addInboundTag(rule, "tun"));
    EXPECT_FALSE(addInboundTag(rule, ""));
    EXPECT_TRUE(addInboundTag(rule, "socks"));
    EXPECT_TRUE(addInboundTag(rule, "tun"));
    EXPECT_TRUE(removeFirstEqual(*rule.mutable_inboundtags(), QStringLiteral("tun")));
    EXPECT_EQ(testing::oneLine(rule), R"(inboundTags: "socks" inboundTags: "tun" )");
    EXPECT_FALSE(removeFirstEqual(*rule.mutable_inboundtags(), QStringLiteral("http")));
}

// Messages compare by their bytes, every field counting: the same value of another type stays.
TEST(ConditionLists, DomainsAreRemovedByTheirWholeMessage) {
    x::RuleConfig rule;
    *rule.add_geodomains() = domain(Domain::Full, "a.com");
    *rule.add_geodomains() = domain(Domain::RootDomain, "a.com");
    *rule.add_geodomains() = domain(Domain::Full, "a.com");
    // One RootDomain entry goes and two equal Full ones remain. The Plain lookup finds nothing,
    // and the Full removal takes just one of the pair.
    EXPECT_TRUE(removeFirstEqual(*rule.mutable_geodomains(), domain(Domain::RootDomain, "a.com")));
    EXPECT_FALSE(removeFirstEqual(*rule.mutable_geodomains(), domain(Domain::Plain, "a.com")));
    EXPECT_TRUE(removeFirstEqual(*rule.mutable_geodomains(), domain(Domain::Full, "a.com")));
    EXPECT_EQ(testing::oneLine(rule), R"(geoDomains { type: Full value: "a.com" } )");

    // Type and value match the entry still in the list; the extra attribute alone makes the
    // comparison fail.
    Domain withAttribute = domain(Domain::Full, "a.com");
    withAttribute.add_attribute()->set_key("k");
    EXPECT_FALSE(removeFirstEqual(*rule.mutable_geodomains(), withAttribute));
}

TEST(DomainChips, FourGroupsInTheirOwnOrderWithLabelsAlways) {
    // An empty list still yields the four groups, so a group can be picked by its index, as the
    // last check of this test does.
    const auto empty = domainChipsByType(google::protobuf::RepeatedPtrField<Domain>(), kZh);
    ASSERT_EQ(empty.size(), 4);
    QStringList labels;
    for (const auto& group : empty) {
        labels << group.label;
        EXPECT_TRUE(group.positions.isEmpty());
    }
    EXPECT_EQ(labels, (QStringList{"关键字", "根域名", "精确", "正则"}));

    // Positions index the ungrouped list, which ties a chip back to its entry: the regex is 0 and
    // the two keywords are 1 and 3. The empty value at 3 keeps its place, while entry 4, whose
    // type has no group, appears nowhere.
    x::DnsRuleConfig rule;
    for (const Domain& d : {domain(Domain::Regex, R"(^ad\.)"), domain(Domain::Plain, "ad"), domain(Domain::Full, "a.com"),
                            domain(Domain::Plain, ""), domain(static_cast<Domain::Type>(7), "odd")})
        *rule.add_domains() = d;
    const auto groups = domainChipsByType(rule.domains(), kEn);
    EXPECT_EQ(groups, (QList<DomainChipGroup>{{Domain::Plain, "Keyword", {1, 3}},
                                             {Domain::RootDomain, "Root Domain", {}},
                                             {Domain::Full, "Exact", {2}},
                                             {Domain::Regex, "Regular Expression", {0}}}));

    // For stored rows the position is again the index in the list, here 0, not the number 1 that
    // the row begins with.
    const QList<db::GeoDomain> rows{{1, domain(Domain::RootDomain, "b.com"), "自定义代理"}};
    EXPECT_EQ(domainChipsByType(rows, kEn)[1].positions, (QList<qsizetype>{0}));
}

TEST(SetMenus, DomainChooserOffersOppositeNamesAndDisplayNames) {
    // A large set gives one item for its name and, directly after it, one for its opposite name;
    // without an opposite name it gives a single item. The label is translated, the second value
    // is the name as stored.
    const QList<db::GreatDomainSet> large{
        {"黑名单代理", "黑名单直连", parsed<x::GreatDomainSetConfig>(R"(name: "黑名单代理" oppositeName: "黑名单直连")")},
        {"我的大集合", std::nullopt, parsed<x::GreatDomainSetConfig>(R"(name: "我的大集合")")}};
    const QList<db::AtomicDomainSet> small{{"CN游戏", std::nullopt, false}, {"GFW", std::nullopt, false}};
    EXPECT_EQ(largeDomainSetItems(large, kEn), (QList<SetMenuItem>{{"Blacklist Proxy", "黑名单代理"},
                                                                   {"Blacklist Direct", "黑名单直连"},
                                                                   {"我的大集合", "我的大集合"}}));
    EXPECT_EQ(smallDomainSetItems(small, kEn), (QList<SetMenuItem>{{"CN Games", "CN游戏"}, {"GFW", "GFW"}}));
    EXPECT_EQ(smallDomainSetItems(small, kZh)[0].label, "CN游戏");
}

TEST(SetMenus, IpAndAppMenusShowDisplayNamesAndNoOppositeName) {
    // The opposite name is filled in here on purpose: the IP menu must still come out with one
    // item.
    const QList<db::GreatIpSet> large{{"黑名单代理", parsed<x::GreatIPSetConfig>(R"(name: "黑名单代理" oppositeName: "反")")}};
    const QList<db::AtomicIpSet> small{{"自定义直连", false, std::nullopt}};
    const QList<db::AppSet> apps{{"代理"}, {"直连"}};
    EXPECT_EQ(largeIpSetItems(large, kEn), (QList<SetMenuItem>{{"Blacklist Proxy", "黑名单代理"}}));
    EXPECT_EQ(smallIpSetItems(small, kEn), (QList<SetMenuItem>{{"Custom Direct", "自定义直连"}}));
    EXPECT_EQ(appSetItems(apps, kEn), (QList<SetMenuItem>{{"Proxy", "代理"}, {"Direct", "直连"}}));
    EXPECT_EQ(appSetItems(apps, kZh)[1].label, "直连");
}

// Joins without a separator, so the result is clear only while the rule names are single letters.
std::string names(const x::RouterConfig& config) {
    std::string out;
    for (const auto& rule : config.rules()) out += rule.rulename();
    return out;
}

TEST(RuleLists, NewRulesGoOnTopAndDragsCountPositionsBeforeRemoval) {
    x::RouterConfig config = parsed<x::RouterConfig>(R"(rules { ruleName: "a" } rules { ruleName: "b" } rules { ruleName: "c" })");
    auto& rules = *config.mutable_rules();
    // The target is a gap counted while the dragged rule is still in place. For 0->3 on "abc",
    // taking out a shifts the later gaps down by one, so a goes in at 2 and gives "bca". Both gaps
    // next to a rule, 1->1 and 1->2, leave the order alone yet count as success. The moves run on
    // the same list, each starting from the previous result.
    struct Move {
        int from;
        int to;
        const char* after;
    };
    // Dropped after the last of three: it becomes the last.
    for (const Move& m : {Move{0, 3, "bca"}, Move{2, 0, "abc"}, Move{0, 2, "bac"}, Move{1, 1, "bac"}, Move{1, 2, "bac"},
                          Move{2, 1, "bca"}}) {
        SCOPED_TRACE(std::to_string(m.from) + "->" + std::to_string(m.to));
        EXPECT_TRUE(moveRule(rules, m.from, m.to));
        EXPECT_EQ(names(config), m.after);
    }
    // With three rules, 3 is a valid gap but not a valid rule, and 4 is neither. A refused move
    // leaves the order untouched.
    EXPECT_FALSE(moveRule(rules, 3, 0));
    EXPECT_FALSE(moveRule(rules, 0, 4));
    EXPECT_EQ(names(config), "bca");

    insertAtTop(rules, parsed<x::RuleConfig>(R"(ruleName: "n")"));
    EXPECT_EQ(names(config), "nbca");
    // Index 1 is b, so "nbca" becomes "nBca". Removing index 3 drops a, after which the same index
    // lies past the end and is refused.
    EXPECT_TRUE(replaceAt(rules, 1, parsed<x::RuleConfig>(R"(ruleName: "B")")));
    EXPECT_TRUE(removeAt(rules, 3));
    EXPECT_FALSE(removeAt(rules, 3));
    EXPECT_EQ(names(config), "nBc");

    x::DnsRules dns;
    insertAtTop(*dns.mutable_rules(), parsed<x::DnsRuleConfig>(R"(ruleName: "1")"));
    insertAtTop(*dns.mutable_rules(), parsed<x::DnsRuleConfig>(R"(ruleName: "2")"));
    EXPECT_EQ(dns.rules(0).rulename(), "2");
}

} // namespace
} // namespace routing
