/*
 * Holds the state of the router rule form and turns it into a saved rule. The constructor reads
 * what it can from an edited rule, and nodesLoaded and selectorsLoaded fill in the choice once the
 * stored rows arrive, in either order. Condition edits go straight into the working rule, while
 * name and target are kept beside it and written only by buildRouterRule. That method also sets
 * the error flags that the error texts read.
 */
#include "RouterRuleForm.h"

#include "AppLocalizations.h"
#include "BuiltInNames.h"
#include "HandlerRows.h"
#include "RuleConditions.h"

namespace routing {

namespace {

// This id exists only inside the form; saving replaces it with the direct outbound's tag.
constexpr qint64 kDirectPseudoNodeId = -1;

} // namespace

RuleNodeOption directPseudoNode() { return {kDirectPseudoNodeId, QStringLiteral("直连")}; }

RouterRuleFormModel::RouterRuleFormModel(const std::optional<x::RuleConfig>& edited) {
    if (edited) {
        m_nameText = QString::fromStdString(edited->rulename());
        m_rule = *edited;
        const QString selectorTag = QString::fromStdString(m_rule.selectortag());
        // A selector tag decides the target even if the rule has an outbound tag too.
        if (!selectorTag.isEmpty()) {
            m_target = RouterRuleTarget::selector;
            // The built-in selector is chosen at once because it needs no stored row. Any other
            // name waits for selectorsLoaded.
            if (selectorTag == QString::fromUtf8(core::names::kProxySelector))
                m_chosenSelector = RuleSelectorChoice{selectorTag, true};
        }
        if (m_rule.outboundtag() == core::names::kDirectOutbound) m_chosenNode = directPseudoNode();
        // Block is stored as the absence of both tags, which is also what buildRouterRule writes
        // for it.
        if (m_rule.outboundtag().empty() && selectorTag.isEmpty()) m_target = RouterRuleTarget::block;
    }
    refreshConditionFlags();
}

QList<RuleNodeOption> RouterRuleFormModel::nodeOptions() const {
    QList<RuleNodeOption> options{directPseudoNode()};
    options.append(m_nodes);
    return options;
}

void RouterRuleFormModel::chooseNode(RuleNodeOption node) {
    m_chosenNode = std::move(node);
    m_hasNodeError = false;
}

void RouterRuleFormModel::nodesLoaded(const QList<db::OutboundHandler>& rows) {
    m_nodes.clear();
    for (const db::OutboundHandler& row : rows) m_nodes.append({row.id, db::rowHandlerTag(row)});
    // A choice already made, by the user or by the constructor, is kept when rows arrive late or
    // again.
    if (m_target != RouterRuleTarget::node || m_chosenNode) return;
    const QString tag = QString::fromStdString(m_rule.outboundtag());
    for (const RuleNodeOption& node : m_nodes) {
        // The tag holds the row id as decimal text: a rule with tag "42" selects the row whose id
        // is 42. If no row matches, nothing is chosen and saving with target node reports the
        // missing node.
        if (QString::number(node.id) == tag) {
            m_chosenNode = node;
            return;
        }
    }
}

void RouterRuleFormModel::chooseSelector(const QString& name) {
    m_chosenSelector = RuleSelectorChoice{name, false};
    m_hasSelectorError = false;
}

void RouterRuleFormModel::selectorsLoaded(const QList<db::HandlerSelector>& rows) {
    m_selectors.clear();
    for (const db::HandlerSelector& row : rows) m_selectors.append(row.name);
    if (m_target != RouterRuleTarget::selector || m_chosenSelector) return;
    const QString tag = QString::fromStdString(m_rule.selectortag());
    // A name that is no longer stored is not chosen, so the user has to pick another selector
    // before the rule can be saved.
    if (m_selectors.contains(tag)) m_chosenSelector = RuleSelectorChoice{tag, false};
}

void RouterRuleFormModel::setMatchAll(bool on) {
    // Clear also drops the name and the target tags from the rule. The name text and the chosen
    // target live in their own members, so saving writes them back.
    if (on) m_rule.Clear();
    m_rule.set_matchall(on);
    refreshConditionFlags();
}

void RouterRuleFormModel::refreshConditionFlags() {
    // The array positions come from ConditionSection, so its four values must stay in step with
    // the array size. A section counts as filled if either its direct entries or its tags are
    // present.
    m_filled[index(ConditionSection::inbound)] = m_rule.inboundtags_size() > 0;
    m_filled[index(ConditionSection::domain)] = m_rule.geodomains_size() > 0 || m_rule.domaintags_size() > 0;
    m_filled[index(ConditionSection::ip)] = m_rule.dstcidrs_size() > 0 || m_rule.dstiptags_size() > 0;
    m_filled[index(ConditionSection::app)] = m_rule.appids_size() > 0 || m_rule.apptags_size() > 0;
}

std::optional<x::RuleConfig> RouterRuleFormModel::buildRouterRule() {
    // Every check of the form runs, as a form's validation does, before any result is decided.
    m_hasNameError = m_nameText.isEmpty();
    // Typed inbound text is committed even when the name is missing and the save fails. Once it is
    // taken the box is emptied, so the next attempt does not submit it again.
    if (addInboundTag(m_rule, m_inboundText)) {
        m_inboundText.clear();
        refreshConditionFlags();
    }
    // Returning here leaves the node and selector flags as they were.
    if (m_hasNameError) return std::nullopt;

    switch (m_target) {
    case RouterRuleTarget::node:
        if (!m_chosenNode) {
            m_hasNodeError = true;
            return std::nullopt;
        }
        // Each branch clears the tag it does not use, so a rule changed from selector to node does
        // not keep both.
        m_rule.clear_selectortag();
        // Node 42 is saved as "42", while the pseudo node's -1 becomes the direct outbound's tag
        // and is never written as a number.
        m_rule.set_outboundtag(m_chosenNode->id == kDirectPseudoNodeId ? std::string(core::names::kDirectOutbound)
                                                                        : std::to_string(m_chosenNode->id));
        break;
    case RouterRuleTarget::block:
        m_rule.clear_outboundtag();
        m_rule.clear_selectortag();
        break;
    case RouterRuleTarget::selector:
        if (!m_chosenSelector) {
            m_hasSelectorError = true;
            return std::nullopt;
        }
        m_rule.clear_outboundtag();
        m_rule.set_selectortag(m_chosenSelector->name.toStdString());
        break;
    }
    m_rule.set_rulename(m_nameText.toStdString());
    // The caller gets a copy, and the form keeps its working rule.
    return m_rule;
}

std::optional<QString> RouterRuleFormModel::nameError(const settings::AppLocalizations& texts) const {
    // Only buildRouterRule changes this flag, so typing a name does not remove the message until
    // the next save.
    if (!m_hasNameError) return std::nullopt;
    return texts.text(QStringLiteral("请输入规则名称"), QStringLiteral("Please enter rule name"));
}

std::optional<QString> RouterRuleFormModel::nodeError(const settings::AppLocalizations& texts) const {
    if (!m_hasNodeError) return std::nullopt;
    return texts.text(QStringLiteral("请选择一个节点"), QStringLiteral("Please select a node"));
}

std::optional<QString> RouterRuleFormModel::selectorError(const settings::AppLocalizations& texts) const {
    if (!m_hasSelectorError) return std::nullopt;
    return texts.text(QStringLiteral("请选择一个选择器"), QStringLiteral("Please select a selector"));
}

} // namespace routing
