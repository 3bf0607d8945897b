/*
 * Covers the rules applied when a set is edited: which names are taken, whether a large domain set
 * would contain itself, what a form turns into when saved, and which sets count as built in. The
 * helpers below build a small copy of the domain set lists in memory, and the functions under test
 * get these lists, the set's old name where there is one, and the result about to be saved. A
 * missing old name stands for a new set. The form tests follow a set from stored value to form and
 * back to a message or row.
 */
#include "AppLocalizations.h"
#include "RoutingMessages.h"
#include "SetCycle.h"
#include "SetNameRules.h"
#include "SetNames.h"
#include "SetResults.h"
#include "TestMessages.h"

#include <gtest/gtest.h>

namespace routing {
namespace {

using testing::parsed;

// Goes through greatDomainSetRow, so the row's own name and opposite name agree with the message
// inside it.
db::GreatDomainSet large(const char* name, const char* opposite, std::vector<const char*> in,
                         std::vector<const char*> ex = {}) {
    x::GreatDomainSetConfig set;
    set.set_name(name);
    set.set_oppositename(opposite);
    for (const char* n : in) set.add_innames(n);
    for (const char* n : ex) set.add_exnames(n);
    return greatDomainSetRow(set);
}

// The default domain sets.
DomainSetLists defaults() {
    // The large sets name the small ones as members, and each has an opposite name, so the tests
    // can collide with names of all three sorts.
    DomainSetLists lists;
    for (const char* name : {"自定义直连", "自定义代理", "GFW", "CN", "CN游戏", "私有"}) lists.small.append({name, {}, false});
    lists.large = {large("黑名单代理", "黑名单直连", {"GFW", "自定义代理"}, {"自定义直连"}),
                   large("白名单直连", "白名单代理", {"私有", "CN", "CN游戏", "自定义直连"}, {"自定义代理"}),
                   large("全局直连", "全局代理", {"私有", "自定义直连"}, {"自定义代理"})};
    return lists;
}

// The same set as a bare message, the form in which an edited result reaches the checks.
x::GreatDomainSetConfig config(const char* name, const char* opposite, std::vector<const char*> in,
                               std::vector<const char*> ex = {}) {
    return large(name, opposite, std::move(in), std::move(ex)).set;
}

TEST(SetNames, TakenPerEditor) {
    const DomainSetLists lists = defaults();
    struct Case {
        const char* name;
        bool smallTaken;
        bool largeTaken;
    };
    // Names compare exactly: "gfw" and "GFW " with a trailing space are both free although "GFW"
    // exists. Small and large sets share one pool of names.
    for (const Case& c : {Case{"GFW", true, true}, Case{"黑名单代理", true, true},
                          // An opposite name is taken for a large set only, its own set's included.
                          Case{"黑名单直连", false, true}, Case{"gfw", false, false}, Case{"新的", false, false},
                          Case{"GFW ", false, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSmallDomainSetNameTaken(lists, QString::fromUtf8(c.name)), c.smallTaken);
        EXPECT_EQ(isLargeDomainSetNameTaken(lists, QString::fromUtf8(c.name)), c.largeTaken);
    }
    // IP sets have one check for both editors, and it passes over the opposite name "反" even
    // though the stored message holds it.
    IpSetLists ip;
    ip.small.append({"CN", false, std::nullopt});
    ip.large.append({"黑名单代理", parsed<x::GreatIPSetConfig>(R"(name: "黑名单代理" oppositeName: "反")")});
    EXPECT_TRUE(isIpSetNameTaken(ip, "CN"));
    EXPECT_TRUE(isIpSetNameTaken(ip, "黑名单代理"));
    EXPECT_FALSE(isIpSetNameTaken(ip, "反"));
}

// The builder finds a set by "name or opposite name": a second answer to one name makes its
// lookup fail, so a new or changed opposite name is checked like a name.
TEST(SetNames, OppositeNamesAreCheckedWheneverTheyAreNewOrChanged) {
    const DomainSetLists lists = defaults();
    struct Case {
        const char* name;
        std::optional<QString> oldName;
        x::GreatDomainSetConfig result;
        bool taken;
    };
    // A name is compared with the other sets, not with the row being edited. So "全局直连" may become
    // the opposite name once the set itself is called "全局直连2", and saving with both names
    // unchanged passes. What fails is a name equal to the result's own opposite name, as in
    // "renamed_onto_its_own_opposite", or one that another set answers to, like "黑名单直连".
    const Case cases[] = {
        {"new_set_opposite_is_a_small_set", std::nullopt, config("新", "GFW", {}), true},
        {"new_set_opposite_is_a_large_set", std::nullopt, config("新", "全局直连", {}), true},
        {"new_set_opposite_is_another_opposite", std::nullopt, config("新", "白名单代理", {}), true},
        {"opposite_is_its_own_name", std::nullopt, config("新", "新", {}), true},
        {"new_set_fresh_opposite", std::nullopt, config("新", "反新", {}), false},
        {"new_set_no_opposite", std::nullopt, config("新", "", {}), false},
        {"unchanged_name_changed_opposite", "全局直连", config("全局直连", "CN", {}), true},
        {"unchanged_name_changed_opposite_fresh", "全局直连", config("全局直连", "全局代理2", {}), false},
        {"unchanged_name_and_opposite", "全局直连", config("全局直连", "全局代理", {"私有"}), false},
        {"renamed_onto_its_own_opposite", "全局直连", config("全局代理", "全局代理", {}), true},
        {"renamed_onto_an_opposite", "全局直连", config("黑名单直连", "", {}), true},
        {"renamed_fresh", "全局直连", config("全局直连2", "全局代理", {}), false},
        {"opposite_moved_onto_its_old_name", "全局直连", config("全局直连2", "全局直连", {}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isLargeDomainSetSaveTaken(lists, c.oldName, c.result), c.taken);
    }
}

TEST(SetCycles, ASetMayNotReachItself) {
    // These two form a chain, 乙 to 甲 to CN, with no loop yet. The cases close it by editing 甲.
    DomainSetLists lists = defaults();
    lists.large.append(large("甲", "", {"CN"}));
    lists.large.append(large("乙", "反乙", {"甲"}));
    struct Case {
        const char* name;
        std::optional<QString> oldName;
        x::GreatDomainSetConfig result;
        bool cycle;
    };
    // The walk starts from the result and follows included and excluded names alike. In
    // "two_steps" it goes 甲, 乙, 甲 and is a loop; "反乙" leads to 乙 and ends the same way. After the
    // rename to 丙, 乙 still names 甲, which no set answers to any more, so the walk ends. Reaching 甲
    // several times, as in "shared_member_is_no_cycle", is no loop, because what counts is coming
    // back to the set being saved.
    const Case cases[] = {
        {"self", std::nullopt, config("新", "", {"GFW", "新"}), true},
        {"self_excluded", std::nullopt, config("新", "", {"GFW"}, {"新"}), true},
        {"own_opposite_name", std::nullopt, config("新", "反新", {"GFW"}, {"反新"}), true},
        {"two_steps", "甲", config("甲", "", {"CN", "乙"}), true},
        {"through_another_opposite_name", "甲", config("甲", "", {"反乙"}), true},
        {"renamed_away_from_the_loop", "甲", config("丙", "", {"乙"}), false},
        {"shared_member_is_no_cycle", std::nullopt, config("新", "", {"甲", "乙", "黑名单代理"}, {"甲"}), false},
        {"small_sets_only", std::nullopt, config("新", "", {"GFW", "CN"}), false},
        {"unknown_member", std::nullopt, config("新", "", {"没有"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(largeDomainSetIncludesItself(lists, c.oldName, c.result), c.cycle);
    }
}

// A small set shadows a large set's opposite name, as the builder reads small sets first.
TEST(SetCycles, ASmallSetNameIsNeverFollowed) {
    // "反甲" is now a small set and also the opposite name of 甲. Read as the small set it has no
    // members and ends the walk; read as the opposite name it would lead straight back to 甲.
    DomainSetLists lists = defaults();
    lists.small.append({"反甲", {}, false});
    lists.large.append(large("甲", "反甲", {"CN"}));
    EXPECT_FALSE(largeDomainSetIncludesItself(lists, "甲", config("甲", "反甲", {"反甲"})));
}

TEST(SetCycles, MessageInBothLanguages) {
    EXPECT_EQ(messages::setIncludesItself(settings::AppLocalizations(settings::Language::zh)), "大集合不能直接或间接包含自身");
    EXPECT_EQ(messages::setIncludesItself(settings::AppLocalizations(settings::Language::en)),
              "A large set cannot include itself, directly or through other sets");
}

TEST(SetResults, IncludeAndExcludeMoveANameBetweenTheLists) {
    // CN moves from the excluded to the included names, and including GFW again adds no second
    // copy. Excluding GFW then takes it out of the included names, so a name is not left in both
    // lists.
    x::GreatDomainSetConfig domains = config("新", "", {"GFW"}, {"CN"});
    includeSet(domains, "CN");
    includeSet(domains, "GFW");
    EXPECT_EQ(testing::oneLine(domains), R"(name: "新" inNames: "GFW" inNames: "CN" )");
    excludeSet(domains, "GFW");
    EXPECT_EQ(testing::oneLine(domains), R"(name: "新" exNames: "GFW" inNames: "CN" )");

    // The IP overloads work alike; "私有" was in neither list and is simply added.
    x::GreatIPSetConfig ips = parsed<x::GreatIPSetConfig>(R"(name: "i" inNames: "CN")");
    excludeSet(ips, "CN");
    includeSet(ips, "私有");
    EXPECT_EQ(testing::oneLine(ips), R"(name: "i" exNames: "CN" inNames: "私有" )");
}

TEST(SetResults, LargeSetsTakeTheNameFieldsOverTheEditedLists) {
    // The form holds the two names apart from the edited message, and building writes them over
    // it. Clearing the opposite name therefore removes the old "反旧" from the result, while the
    // members stay.
    GreatDomainSetForm domainForm = greatDomainSetFormOf(config("旧", "反旧", {"GFW"}));
    EXPECT_EQ(domainForm.name, "旧");
    EXPECT_EQ(domainForm.oppositeName, "反旧");
    domainForm.name = "新";
    domainForm.oppositeName = "";
    const auto domainSet = buildGreatDomainSetConfig(domainForm);
    ASSERT_TRUE(domainSet);
    EXPECT_EQ(testing::oneLine(*domainSet), R"(name: "新" inNames: "GFW" )");
    // The row's opposite name is optional, so an empty string and no value are different results.
    const db::GreatDomainSet row = greatDomainSetRow(*domainSet);
    EXPECT_EQ(row.oppositeName, QString(""));  // empty text, not null

    // This form offers the name for editing, and the opposite name already stored in the message
    // survives the save.
    GreatIpSetForm ipForm = greatIpSetFormOf(parsed<x::GreatIPSetConfig>(R"(name: "旧" oppositeName: "留")"));
    ipForm.name = "新";
    EXPECT_EQ(testing::oneLine(*buildGreatIpSetConfig(ipForm)), R"(name: "新" oppositeName: "留" )");

    // Starting from nothing gives a form without a name, and a nameless form builds no set.
    EXPECT_FALSE(buildGreatDomainSetConfig(greatDomainSetFormOf(std::nullopt)));
    EXPECT_FALSE(buildGreatIpSetConfig(greatIpSetFormOf(std::nullopt)));
}

TEST(SetResults, SmallDomainSetKeepsPendingTextAndAlwaysUsesTheBloomFilter) {
    // Stored with the Bloom filter off, so the true expected after building comes from the build
    // and not from the old row.
    AtomicDomainSetForm form = atomicDomainSetFormOf(
        db::AtomicDomainSet{"CN游戏", parsed<x::GeositeConfig>(R"(codes: "category-games" attributes: "cn" filepath: "/g.dat")"),
                            false});
    // Adding an entry moves the pending text into the list and empties the field; blank text is
    // refused. "steam" gets in this way, while "epic" and "ads" are left pending and are picked up
    // by the build itself.
    form.pendingCode = "steam";
    EXPECT_TRUE(addListEntry(form.codes, form.pendingCode));
    EXPECT_EQ(form.pendingCode, "");
    form.pendingCode = "  ";
    EXPECT_FALSE(addListEntry(form.codes, form.pendingCode));
    form.pendingCode = "epic";
    form.pendingAttribute = "ads";
    const auto set = buildAtomicDomainSet(form);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->name, "CN游戏");
    EXPECT_TRUE(set->useBloomFilter);
    EXPECT_EQ(testing::oneLine(*set->geositeConfig),
              R"(codes: "category-games" codes: "steam" codes: "epic" attributes: "cn" attributes: "ads" filepath: "/g.dat" )");

    // Blank pending text adds no code, yet the configuration is present, just empty. Without a
    // name nothing is built.
    AtomicDomainSetForm blank;
    blank.name = "新";
    blank.pendingCode = " ";
    EXPECT_EQ(testing::oneLine(*buildAtomicDomainSet(blank)->geositeConfig), "");
    EXPECT_FALSE(buildAtomicDomainSet(AtomicDomainSetForm{}));
}

TEST(SetResults, SmallIpSetDropsPendingTextAndKeepsInverse) {
    AtomicIpSetForm form = atomicIpSetFormOf(
        db::AtomicIpSet{"CN", true, parsed<x::GeoIPConfig>(R"(codes: "cn" filepath: "/i.dat")")});
    // Unlike the domain form, text still pending here is lost on saving, so "hk" is missing from
    // the codes below.
    form.pendingCode = "hk";
    const auto set = buildAtomicIpSet(form);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->inverse);
    EXPECT_EQ(testing::oneLine(*set->geoIpConfig), R"(filepath: "/i.dat" codes: "cn" )");
    EXPECT_FALSE(buildAtomicIpSet(AtomicIpSetForm{}));
    EXPECT_FALSE(atomicIpSetFormOf(std::nullopt).inverse);
}

TEST(SetNames, BuiltInByNameAlone) {
    struct Case {
        SetKind kind;
        const char* name;
        bool builtIn;
    };
    // The answer depends on kind and name together: "CN游戏" is built in as a small domain set but
    // not as a small IP set. The opposite name "黑名单直连" does not count as built in, and neither
    // does "cn" in lower case.
    for (const Case& c : {Case{SetKind::smallDomain, "CN游戏", true}, Case{SetKind::smallIp, "CN游戏", false},
                          Case{SetKind::smallIp, "自定义直连", true}, Case{SetKind::largeDomain, "GFW(排除自定义直连)", true},
                          Case{SetKind::largeIp, "GFW(排除自定义直连)", false}, Case{SetKind::largeIp, "全局直连", true},
                          Case{SetKind::largeDomain, "黑名单直连", false}, Case{SetKind::app, "代理", true},
                          Case{SetKind::app, "自定义代理", false}, Case{SetKind::smallDomain, "cn", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isBuiltInSet(c.kind, QString::fromUtf8(c.name)), c.builtIn);
    }
}

} // namespace
} // namespace routing
