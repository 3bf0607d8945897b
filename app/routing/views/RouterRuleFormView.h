#pragma once

#include "RouterRuleForm.h"

#include "AppLocalizations.h"

#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace db {
class AppDatabase;
}
namespace ui {
class ChoiceChips;
class ToggleSwitch;
} // namespace ui

namespace routing {

class AppCondition;
class CollapsibleSection;
class DomainCondition;
class InboundCondition;
class IpCondition;

// The router rule form: renders its model and turns edits into its calls. The four condition
// sections are made when it opens, so their set lists load at once and survive collapsing.
class RouterRuleFormView final : public QWidget {
    Q_OBJECT
public:
    RouterRuleFormView(db::AppDatabase& database, const std::optional<x::RuleConfig>& edited,
                       const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    // The rule, or none with the reasons shown.
    std::optional<x::RuleConfig> buildRouterRule();
    void retranslate(const settings::AppLocalizations& texts);

    RouterRuleFormModel& model() { return m_model; }
    void nodesRead(const QList<db::OutboundHandler>& rows);
    void selectorsRead(const QList<db::HandlerSelector>& rows);

    QLineEdit* nameInput() const { return m_name; }
    QLabel* nameError() const { return m_nameError; }
    QComboBox* nodeChoice() const { return m_node; }
    QLabel* nodeError() const { return m_nodeError; }
    ui::ChoiceChips* targetChips() const { return m_target; }
    CollapsibleSection* section(ConditionSection section) const { return m_sections[static_cast<std::size_t>(section)]; }
    DomainCondition* domainCondition() const { return m_domain; }

private:
    void render();
    void conditionsChanged();

    RouterRuleFormModel m_model;
    settings::AppLocalizations m_texts;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    ui::ChoiceChips* m_target;
    QLabel* m_nodeLabel;
    QComboBox* m_node;
    QLabel* m_nodeError;
    QLabel* m_selectorLabel;
    QComboBox* m_selector;
    QLabel* m_selectorError;
    ui::ToggleSwitch* m_matchAll;
    QWidget* m_conditions;
    QLabel* m_conditionHeading;
    QLabel* m_matchAllLabel;
    QLabel* m_explanation;
    QCheckBox* m_fakeIp;
    std::array<CollapsibleSection*, 4> m_sections{};
    InboundCondition* m_inbound;
    DomainCondition* m_domain;
    IpCondition* m_ip;
    AppCondition* m_app;
};

} // namespace routing
