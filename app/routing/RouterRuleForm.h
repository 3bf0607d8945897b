#pragma once

#include "Rows.h"

#include "x/router.pb.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace settings {
class AppLocalizations;
}

namespace routing {

enum class RouterRuleTarget { node, selector, block };
// The condition sections in the order the form shows them.
enum class ConditionSection { inbound, domain, ip, app };

// A node the rule can be sent to: a stored node by its row id and name, or the built-in direct
// outbound (id -1, no stored row has it, shown as "直连"/"Direct").
struct RuleNodeOption {
    qint64 id = 0;
    QString name;
    bool operator==(const RuleNodeOption&) const = default;
};
RuleNodeOption directPseudoNode();

// A chosen selector: a stored one by name, or the built-in proxy selector of an edited rule that
// names "代理", which stands for no entry of the list but still saves as "代理".
struct RuleSelectorChoice {
    QString name;
    bool isDefaultRuleSelector = false;
    bool operator==(const RuleSelectorChoice&) const = default;
};

// The router rule form without its widgets: a working copy of the rule that the condition
// sections edit in place, the target and its choices, the section flags, and Save.
class RouterRuleFormModel {
public:
    // A new rule, or a full copy of `edited` (fields without a control included).
    explicit RouterRuleFormModel(const std::optional<x::RuleConfig>& edited = std::nullopt);

    x::RuleConfig& rule() { return m_rule; }
    const x::RuleConfig& rule() const { return m_rule; }

    const QString& nameText() const { return m_nameText; }
    void setNameText(QString text) { m_nameText = std::move(text); }
    std::optional<QString> nameError(const settings::AppLocalizations& texts) const;

    RouterRuleTarget target() const { return m_target; }
    // The chosen node and selector stay when the target changes.
    void chooseTarget(RouterRuleTarget target) { m_target = target; }

    // directPseudoNode first, then the stored nodes in table order.
    QList<RuleNodeOption> nodeOptions() const;
    const std::optional<RuleNodeOption>& chosenNode() const { return m_chosenNode; }
    void chooseNode(RuleNodeOption node);
    std::optional<QString> nodeError(const settings::AppLocalizations& texts) const;
    // The nodes arrived: with target node and none chosen, the node whose id is the rule's tag.
    void nodesLoaded(const QList<db::OutboundHandler>& rows);

    const QStringList& selectorOptions() const { return m_selectors; }
    const std::optional<RuleSelectorChoice>& chosenSelector() const { return m_chosenSelector; }
    void chooseSelector(const QString& name);
    std::optional<QString> selectorError(const settings::AppLocalizations& texts) const;
    // With target selector and none chosen, the selector named by the rule's tag.
    void selectorsLoaded(const QList<db::HandlerSelector>& rows);

    // On clears the whole rule first (fields without a control too); off restores nothing.
    void setMatchAll(bool on);
    void setFakeIp(bool on) { m_rule.set_fakeip(on); }

    // Committed to the inbound tags by Save.
    const QString& inboundText() const { return m_inboundText; }
    void setInboundText(QString text) { m_inboundText = std::move(text); }

    // Whether each section holds anything; the sections call this after every change.
    void refreshConditionFlags();
    bool isFilled(ConditionSection section) const { return m_filled[index(section)]; }
    bool isExpanded(ConditionSection section) const { return m_expanded[index(section)]; }
    void toggleExpanded(ConditionSection section) { m_expanded[index(section)] = !m_expanded[index(section)]; }

    // The form's checks first (the name; the inbound box's text is committed), then the target;
    // so an empty name is the only error shown until a name is typed. None when incomplete.
    std::optional<x::RuleConfig> buildRouterRule();

private:
    static std::size_t index(ConditionSection section) { return static_cast<std::size_t>(section); }

    x::RuleConfig m_rule;
    QString m_nameText;
    bool m_hasNameError = false;
    RouterRuleTarget m_target = RouterRuleTarget::node;
    QList<RuleNodeOption> m_nodes;
    std::optional<RuleNodeOption> m_chosenNode;
    bool m_hasNodeError = false;
    QStringList m_selectors;
    std::optional<RuleSelectorChoice> m_chosenSelector;
    bool m_hasSelectorError = false;
    QString m_inboundText;
    std::array<bool, 4> m_filled{};
    std::array<bool, 4> m_expanded{};
};

} // namespace routing
