/*
 * Checks which stored routing rules point at nodes that are about to be deleted, and the question
 * shown about them. The helpers build rows in memory, findNodeReferrers turns rows and node ids
 * into pairs of mode name and rule name, and deleteUsedNodesQuestion puts such pairs into text in
 * the given language.
 */
#include "NodeReferences.h"

#include "AppLocalizations.h"

#include <gtest/gtest.h>

namespace routing {
namespace {

x::RuleConfig ruleTo(const char* name, std::string outbound, std::string selector = {}) {
    x::RuleConfig rule;
    rule.set_rulename(name);
    rule.set_outboundtag(std::move(outbound));
    rule.set_selectortag(std::move(selector));
    return rule;
}

db::CustomRouteMode mode(const char* name, std::initializer_list<x::RuleConfig> rules) {
    db::CustomRouteMode row;
    row.name = QString::fromUtf8(name);
    for (const x::RuleConfig& rule : rules) *row.routerConfig.add_rules() = rule;
    return row;
}

// Two modes with rules to nodes, direct and a selector: only the rules to the deleted nodes
// count, in stored order, from both modes.
TEST(NodeReferrers, TheRulesToTheDeletedNodesOfEveryModeAreNamed) {
    ReferenceRows rows;
    rows.customRouteModes = {
        mode("Work", {ruleTo("direct", "direct"), ruleTo("to 7", "7"), ruleTo("to 8", "8")}),
        mode("Games", {ruleTo("selector", "", "7"), ruleTo("also 7", "+7"), ruleTo("to 9", "9")})};
    // The tag "+7" counts as node 7, so tags are matched by number and not as text. The rule whose
    // selectorTag is "7" is left out.
    EXPECT_EQ(findNodeReferrers(rows, {7}),
              (QList<NodeReferrer>{{"Work", "to 7"}, {"Games", "also 7"}}));
    // The ids are given as 9, 8, yet the result keeps the order of the rows: Work, then Games.
    EXPECT_EQ(findNodeReferrers(rows, {9, 8}), (QList<NodeReferrer>{{"Work", "to 8"}, {"Games", "to 9"}}));
    // A tag "7" must not match id 70 by its first digit.
    EXPECT_TRUE(findNodeReferrers(rows, {70}).isEmpty());

    const QList<NodeReferrer> used{{"Work", "to 7"}, {"Games", "also 7"}};
    for (const auto language : {settings::Language::en, settings::Language::zh}) {
        const QString question = deleteUsedNodesQuestion(used, settings::AppLocalizations(language));
        EXPECT_TRUE(question.contains(QStringLiteral("Work: to 7"))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("Games: also 7"))) << question.toStdString();
    }
}

} // namespace
} // namespace routing
