/*
 * Drives the model behind the router rule editor without any widgets. A form opens on a stored
 * rule or on none, receives the node and selector lists later through nodesLoaded and
 * selectorsLoaded, takes the user's choices, and gives back a rule or nothing from
 * buildRouterRule. The error getters are read after that call, because a refused save is what sets
 * them. Other tests reach into the form's working rule to check the condition sections, their
 * filled flags and the match-all switch.
 */
#include "RouterRuleForm.h"
#include "RuleConditions.h"

#include "MessageBytes.h"
#include "TestMessages.h"

#include <gtest/gtest.h>

#include <functional>

namespace routing {
namespace {

using testing::kEn;
using testing::kZh;

x::RuleConfig ruleFrom(const char* text) { return testing::parsed<x::RuleConfig>(text); }

// The node's display name comes from the outbound tag, while rules refer to the node by its id, as
// in outboundTag "12" for 香港.
db::OutboundHandler nodeRow(qint64 id, const char* name) {
    db::OutboundHandler row;
    row.id = id;
    row.config.mutable_outbound()->set_tag(name);
    return row;
}

db::HandlerSelector selectorRow(const char* name) {
    db::HandlerSelector row;
    row.name = QString::fromUtf8(name);
    row.config.mutable_filter()->set_all(true);  // the stored "代理" carries a configuration
    return row;
}

// Shared by the tests below. Ids 11 and 12 exist, so a rule to "99" stands for a deleted node, and
// the selector name "没有" is missing on purpose.
const QList<db::OutboundHandler> kNodes{nodeRow(11, "东京"), nodeRow(12, "香港")};
const QList<db::HandlerSelector> kSelectors{selectorRow("代理"), selectorRow("香港组")};

// One stored rule and what the form shows for it. A null rule opens the form for a new rule.
struct RuleOpenCase {
    const char* name;
    const char* rule;
    RouterRuleTarget target;
    std::optional<qint64> nodeAfterLoad;        // chosen node id once the nodes are in
    std::optional<RuleSelectorChoice> selector;  // chosen selector once the selectors are in
};

// An empty outboundTag and selectorTag mean block, but a form without a rule starts on node. When
// both tags are set the selector wins. A tag that is in neither list keeps its target with nothing
// chosen, so the user has to pick again.
TEST(RouterRuleForm, OpensOnTheTargetTheTagsName) {
    const RuleOpenCase cases[] = {
        {"new_rule", nullptr, RouterRuleTarget::node, std::nullopt, std::nullopt},
        {"direct", R"(outboundTag: "direct")", RouterRuleTarget::node, -1, std::nullopt},
        {"stored_node", R"(outboundTag: "12")", RouterRuleTarget::node, 12, std::nullopt},
        {"deleted_node", R"(outboundTag: "99")", RouterRuleTarget::node, std::nullopt, std::nullopt},
        {"both_empty", R"(ruleName: "r")", RouterRuleTarget::block, std::nullopt, std::nullopt},
        {"proxy_selector", R"(selectorTag: "代理")", RouterRuleTarget::selector, std::nullopt,
         RuleSelectorChoice{"代理", true}},
        {"stored_selector", R"(selectorTag: "香港组")", RouterRuleTarget::selector, std::nullopt,
         RuleSelectorChoice{"香港组", false}},
        {"missing_selector", R"(selectorTag: "没有")", RouterRuleTarget::selector, std::nullopt, std::nullopt},
        {"both_tags_set", R"(outboundTag: "12" selectorTag: "香港组")", RouterRuleTarget::selector, std::nullopt,
         RuleSelectorChoice{"香港组", false}},
    };
    for (const RuleOpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        RouterRuleFormModel form(c.rule ? std::optional(ruleFrom(c.rule)) : std::nullopt);
        EXPECT_EQ(form.target(), c.target);
        // The two reads finish in either order.
        form.selectorsLoaded(kSelectors);
        form.nodesLoaded(kNodes);
        // Only the id is compared. Direct appears here as node id -1, which is not a stored row.
        EXPECT_EQ(form.chosenNode() ? std::optional(form.chosenNode()->id) : std::nullopt, c.nodeAfterLoad);
        EXPECT_EQ(form.chosenSelector(), c.selector);
    }
}

TEST(RouterRuleForm, NodeOptionsLeadWithDirect) {
    // The direct entry is put ahead of the loaded nodes with id -1, so the two rows give three
    // options. Selectors get no such extra entry, and their list stays empty until they are
    // loaded.
    RouterRuleFormModel form;
    form.nodesLoaded(kNodes);
    EXPECT_EQ(form.nodeOptions(), (QList<RuleNodeOption>{{-1, "直连"}, {11, "东京"}, {12, "香港"}}));
    EXPECT_EQ(form.selectorOptions(), QStringList());
    form.selectorsLoaded(kSelectors);
    EXPECT_EQ(form.selectorOptions(), (QStringList{"代理", "香港组"}));
}

// A late read must not undo what the user chose meanwhile.
TEST(RouterRuleForm, LateNodesKeepTheUsersChoice) {
    // The rule names node 12 and the user picks 11 before the list arrives. Loading must not
    // resolve the stored tag again and set the choice back to 12.
    RouterRuleFormModel form(ruleFrom(R"(outboundTag: "12")"));
    form.chooseNode({11, "东京"});
    form.nodesLoaded(kNodes);
    EXPECT_EQ(form.chosenNode()->id, 11);
}

// One pass through the form: open, fill, save, compare. An empty result means the save is refused.
// The defaults let a row stop after the last value it needs, so a row without errors expects none,
// and a row that sets edited has to spell out the three errors before it.
struct RuleSaveCase {
    const char* name;
    std::function<void(RouterRuleFormModel&)> fill;
    std::optional<std::string> result;  // text form of the saved rule
    std::optional<QString> nameError = std::nullopt;
    std::optional<QString> nodeError = std::nullopt;
    std::optional<QString> selectorError = std::nullopt;
    const char* edited = nullptr;  // the stored rule the form opens on; none for a new rule
};

// The text follows the message's field order, not the order of setting, and ends in a space. A
// rule parsed from ruleName then outboundTag therefore prints outboundTag first, which the
// expected strings rely on.
std::string ruleText(const x::RuleConfig& rule) { return testing::oneLine(rule); }

// A refused save reports one error at a time: with an empty name and no selector chosen, only the
// name error is expected. A name of one space passes, so the text is not trimmed. Block is saved
// as a rule with neither tag, which is why a rule moved to block must lose its old tag.
TEST(RouterRuleForm, SaveChecksTheNameBeforeTheTargetAndKeepsOnlyTheChosenTarget) {
    const RuleSaveCase cases[] = {
        {"direct", [](auto& f) { f.setNameText("直连规则"); f.chooseNode(directPseudoNode()); },
         R"(outboundTag: "direct" ruleName: "直连规则" )"},
        {"node_id_in_decimal", [](auto& f) { f.setNameText("n"); f.nodesLoaded(kNodes); f.chooseNode({12, "香港"}); },
         R"(outboundTag: "12" ruleName: "n" )"},
        {"block", [](auto& f) { f.setNameText("b"); f.chooseTarget(RouterRuleTarget::block); }, R"(ruleName: "b" )"},
        {"selector", [](auto& f) { f.setNameText("s"); f.chooseTarget(RouterRuleTarget::selector); f.chooseSelector("香港组"); },
         R"(selectorTag: "香港组" ruleName: "s" )"},
        {"spaces_are_a_name", [](auto& f) { f.setNameText(" "); f.chooseTarget(RouterRuleTarget::block); },
         R"(ruleName: " " )"},
        {"empty_name_only_error", [](auto&) {}, std::nullopt, "请输入规则名称"},
        {"empty_name_before_missing_selector", [](auto& f) { f.chooseTarget(RouterRuleTarget::selector); }, std::nullopt,
         "请输入规则名称"},
        {"no_node", [](auto& f) { f.setNameText("n"); }, std::nullopt, std::nullopt, "请选择一个节点"},
        {"no_selector", [](auto& f) { f.setNameText("s"); f.chooseTarget(RouterRuleTarget::selector); }, std::nullopt,
         std::nullopt, std::nullopt, "请选择一个选择器"},
        // The switch keeps the chosen node: back on node, it is saved.
        {"target_switch_keeps_choices",
         [](auto& f) {
             f.setNameText("k");
             f.chooseNode({11, "东京"});
             f.chooseTarget(RouterRuleTarget::selector);
             f.chooseTarget(RouterRuleTarget::node);
         },
         R"(outboundTag: "11" ruleName: "k" )"},
        // A stored rule moved to each other target keeps no tag of the old one.
        {"edit_node_to_other_node", [](auto& f) { f.nodesLoaded(kNodes); f.chooseNode({11, "东京"}); },
         R"(outboundTag: "11" ruleName: "r" )", std::nullopt, std::nullopt, std::nullopt, R"(ruleName: "r" outboundTag: "12")"},
        {"edit_node_to_direct", [](auto& f) { f.nodesLoaded(kNodes); f.chooseNode(directPseudoNode()); },
         R"(outboundTag: "direct" ruleName: "r" )", std::nullopt, std::nullopt, std::nullopt, R"(ruleName: "r" outboundTag: "12")"},
        {"edit_node_to_selector",
         [](auto& f) { f.selectorsLoaded(kSelectors); f.chooseTarget(RouterRuleTarget::selector); f.chooseSelector("香港组"); },
         R"(selectorTag: "香港组" ruleName: "r" )", std::nullopt, std::nullopt, std::nullopt, R"(ruleName: "r" outboundTag: "12")"},
        {"edit_node_to_block", [](auto& f) { f.chooseTarget(RouterRuleTarget::block); }, R"(ruleName: "r" )",
         std::nullopt, std::nullopt, std::nullopt, R"(ruleName: "r" outboundTag: "12")"},
        {"edit_selector_to_other_selector", [](auto& f) { f.selectorsLoaded(kSelectors); f.chooseSelector("代理"); },
         R"(selectorTag: "代理" ruleName: "r" )", std::nullopt, std::nullopt, std::nullopt, R"(ruleName: "r" selectorTag: "香港组")"},
        {"edit_selector_to_node",
         [](auto& f) { f.nodesLoaded(kNodes); f.chooseTarget(RouterRuleTarget::node); f.chooseNode({12, "香港"}); },
         R"(outboundTag: "12" ruleName: "r" )", std::nullopt, std::nullopt, std::nullopt, R"(ruleName: "r" selectorTag: "香港组")"},
        {"edit_selector_to_block", [](auto& f) { f.chooseTarget(RouterRuleTarget::block); }, R"(ruleName: "r" )",
         std::nullopt, std::nullopt, std::nullopt, R"(ruleName: "r" selectorTag: "香港组")"},
        {"edit_block_to_node_and_rename",
         [](auto& f) { f.setNameText("新"); f.nodesLoaded(kNodes); f.chooseTarget(RouterRuleTarget::node); f.chooseNode({11, "东京"}); },
         R"(outboundTag: "11" ruleName: "新" )", std::nullopt, std::nullopt, std::nullopt, R"(ruleName: "r")"},
        {"edit_block_to_selector",
         [](auto& f) { f.selectorsLoaded(kSelectors); f.chooseTarget(RouterRuleTarget::selector); f.chooseSelector("香港组"); },
         R"(selectorTag: "香港组" ruleName: "r" )", std::nullopt, std::nullopt, std::nullopt, R"(ruleName: "r")"},
    };
    for (const RuleSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        RouterRuleFormModel form(c.edited ? std::optional(ruleFrom(c.edited)) : std::nullopt);
        c.fill(form);
        // The build has to come before the error checks, since it runs the validation they read.
        const auto rule = form.buildRouterRule();
        EXPECT_EQ(rule ? std::optional(ruleText(*rule)) : std::nullopt, c.result);
        // All three errors are checked for every row, so an unexpected error on another control
        // fails the case too.
        EXPECT_EQ(form.nameError(kZh), c.nameError);
        EXPECT_EQ(form.nodeError(kZh), c.nodeError);
        EXPECT_EQ(form.selectorError(kZh), c.selectorError);
    }
}

// The build takes no language; the getter does, so the wording is chosen when the error is read.
// Each step mends one fault to reach the next: first the name, then the selector, then the node
// after the target is switched.
TEST(RouterRuleForm, ErrorsReadInTheLanguageShown) {
    const settings::AppLocalizations& en = kEn;
    RouterRuleFormModel form;
    form.chooseTarget(RouterRuleTarget::selector);
    EXPECT_FALSE(form.buildRouterRule());
    EXPECT_EQ(form.nameError(en), "Please enter rule name");
    form.setNameText("s");
    EXPECT_FALSE(form.buildRouterRule());
    EXPECT_EQ(form.selectorError(en), "Please select a selector");
    form.chooseTarget(RouterRuleTarget::node);
    EXPECT_FALSE(form.buildRouterRule());
    EXPECT_EQ(form.nodeError(en), "Please select a node");
}

// The error goes away as soon as a choice is made, without another save. Node and selector are
// checked in turn because each keeps its own error.
TEST(RouterRuleForm, ChoosingClearsTheTargetError) {
    RouterRuleFormModel form;
    form.setNameText("n");
    EXPECT_FALSE(form.buildRouterRule());
    EXPECT_TRUE(form.nodeError(kZh));
    form.chooseNode({11, "东京"});
    EXPECT_FALSE(form.nodeError(kZh));

    form.chooseTarget(RouterRuleTarget::selector);
    EXPECT_FALSE(form.buildRouterRule());
    EXPECT_TRUE(form.selectorError(kZh));
    form.chooseSelector("香港组");
    EXPECT_FALSE(form.selectorError(kZh));
}

// The stored selectorTag becomes a choice once the selectors are loaded, so the user can save
// without touching the selector box.
TEST(RouterRuleForm, ProxySelectorOfAnEditedRuleSavesWithoutChoosing) {
    RouterRuleFormModel form(ruleFrom(R"(ruleName: "p" selectorTag: "代理" outboundTag: "")"));
    form.selectorsLoaded(kSelectors);
    const auto rule = form.buildRouterRule();
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->selectortag(), "代理");
    EXPECT_EQ(rule->outboundtag(), "");
    EXPECT_FALSE(form.selectorError(kZh));
}

// Conditions the editor has no control for, such as source CIDRs and port ranges, must survive a
// save. The nodes are never loaded here, so a rule to direct can be saved without them.
TEST(RouterRuleForm, EditingKeepsFieldsWithoutAControl) {
    const x::RuleConfig stored = ruleFrom(R"(
        ruleName: "旧" outboundTag: "direct" srcCidrs: "1.1.1.1/32" networks: TCP
        srcPortRanges { from: 1 to: 2 } dstPortRanges { from: 443 to: 443 } usernames: "u" ipv6: true)");
    RouterRuleFormModel form(stored);
    form.setNameText("新");
    const auto rule = form.buildRouterRule();
    ASSERT_TRUE(rule);
    // The expected rule is the stored one with only the name changed, so a field that is dropped
    // or added anywhere else breaks the equality.
    x::RuleConfig expected = stored;
    expected.set_rulename("新");
    EXPECT_TRUE(core_api::messagesEqual(*rule, expected)) << ruleText(*rule);
}

// Turning match-all on empties the working rule down to that one flag, and turning it off does not
// bring the conditions back. The name and target live in the form as well, which is how the later
// save can still write "r" and "direct".
TEST(RouterRuleForm, MatchAllClearsTheWholeRuleForGood) {
    RouterRuleFormModel form(ruleFrom(R"(
        ruleName: "r" outboundTag: "direct" inboundTags: "tun" geoDomains { value: "a" } domainTags: "甲"
        dstCidrs: "10.0.0.0/8" dstIpTags: "乙" appIds { value: "c" } appTags: "丙" fakeIp: true
        srcCidrs: "1.1.1.1/32" networks: UDP)"));
    EXPECT_TRUE(form.isFilled(ConditionSection::app));
    form.setMatchAll(true);
    // Name and outbound are gone from the working rule too at this point; they return only when
    // the rule is built.
    EXPECT_TRUE(core_api::messagesEqual(form.rule(), ruleFrom("matchAll: true"))) << ruleText(form.rule());
    for (auto section : {ConditionSection::inbound, ConditionSection::domain, ConditionSection::ip, ConditionSection::app})
        EXPECT_FALSE(form.isFilled(section));

    form.setMatchAll(false);
    const auto rule = form.buildRouterRule();
    ASSERT_TRUE(rule);
    EXPECT_EQ(ruleText(*rule), R"(outboundTag: "direct" ruleName: "r" )");
}

// The flags are not computed on reading: after the rule is edited directly, refreshConditionFlags
// has to run before isFilled tells the new state.
TEST(RouterRuleForm, FilledFlagsFollowTheSections) {
    RouterRuleFormModel form;
    EXPECT_FALSE(form.isFilled(ConditionSection::domain));
    const settings::AppLocalizations en(settings::Language::en);
    addDomain(*form.rule().mutable_geodomains(), x::common::geo::Domain::Full, "a.com", en);
    form.rule().add_domaintags("甲");
    form.refreshConditionFlags();
    EXPECT_TRUE(form.isFilled(ConditionSection::domain));
    // The domain section holds a domain and a tag. With "a.com" removed the tag 甲 still keeps it
    // filled, and only removing the tag as well clears the flag.
    removeFirstEqual(*form.rule().mutable_geodomains(), form.rule().geodomains(0));
    form.refreshConditionFlags();
    EXPECT_TRUE(form.isFilled(ConditionSection::domain));
    removeFirstEqual(*form.rule().mutable_domaintags(), QStringLiteral("甲"));
    form.refreshConditionFlags();
    EXPECT_FALSE(form.isFilled(ConditionSection::domain));
    EXPECT_FALSE(form.isFilled(ConditionSection::ip));
    form.rule().add_dstiptags("乙");
    form.refreshConditionFlags();
    EXPECT_TRUE(form.isFilled(ConditionSection::ip));

    // Being filled does not open a section: ip is filled but stays collapsed until it is toggled.
    EXPECT_FALSE(form.isExpanded(ConditionSection::ip));
    form.toggleExpanded(ConditionSection::ip);
    EXPECT_TRUE(form.isExpanded(ConditionSection::ip));
}

// Text typed into the inbound box but not added is saved at its end, even when the name check
// fails, as the form's checks all run; the other boxes' pending text is not.
TEST(RouterRuleForm, SaveCommitsThePendingInboundText) {
    RouterRuleFormModel form(ruleFrom(R"(ruleName: "r" outboundTag: "direct" inboundTags: "tun")"));
    form.setInboundText("socks");
    // The empty name makes the first save fail, to show that the inbound text is committed
    // regardless.
    form.setNameText("");
    EXPECT_FALSE(form.buildRouterRule());
    EXPECT_EQ(form.inboundText(), "");
    EXPECT_TRUE(form.isFilled(ConditionSection::inbound));
    form.setNameText("r");
    const auto rule = form.buildRouterRule();
    ASSERT_TRUE(rule);
    // The failed save already moved "socks" into the rule and emptied the box, so the second save
    // must not add it again: "tun" and "socks" make two.
    ASSERT_EQ(rule->inboundtags_size(), 2);
    EXPECT_EQ(rule->inboundtags(1), "socks");
}

} // namespace
} // namespace routing
