#include "NodeSelectionCard.h"

#include "ChoiceChips.h"
#include "ConnectionHolder.h"
#include "MakeChild.h"
#include "ManualModeCard.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

NodeSelectionCard::NodeSelectionCard(ConnectionHolder& holder, NodeSelectionEvents& nodeSelection,
                                     const settings::AppLocalizations& texts, QWidget* parent)
    : ui::Card(parent), m_holder(holder), m_nodeSelection(nodeSelection) {
    setObjectName(QStringLiteral("nodeSelectionCard"));
    m_subtitle = ui::makePlainLabel(this, QStringLiteral("nodeSelectionSubtitle"));
    m_subtitle->setProperty("hint", true);
    body()->addWidget(m_subtitle);
    m_chips = ui::makeChild<ui::ChoiceChips>(this);
    body()->addWidget(m_chips);
    m_manual = ui::makeChild<ManualModeCard>(this, holder, nodeSelection, texts);
    body()->addWidget(m_manual);
    // The selector editor of the automatic mode goes here.
    m_selectorEditor = ui::makeChild<QWidget>(this);
    m_selectorEditor->setObjectName(QStringLiteral("selectorEditor"));
    body()->addWidget(m_selectorEditor);
    connect(m_chips, &ui::ChoiceChips::chipClicked, this, [this](const QString& key) {
        if (key == QLatin1String("auto")) {
            m_holder.add(core::ProxySelectorModeChanged{settings::ProxySelectorMode::auto_});
        } else {
            m_holder.add(core::ProxySelectorModeChanged{settings::ProxySelectorMode::manual});
            m_nodeSelection.manualSelectorModeChosen(settings::ProxySelectorMode::manual);
        }
    });
    retranslate(texts);
    m_subscription = holder.states().subscribe([this](const core::ConnectionControllerState& s) { applyState(s); });
}

void NodeSelectionCard::retranslate(const settings::AppLocalizations& texts) {
    QFont bold = titleLabel()->font();
    bold.setBold(true);
    titleLabel()->setFont(bold);
    titleLabel()->setText(texts.text("代理", "Proxy"));
    m_subtitle->setText(texts.text("节点选择", "Node Selection"));
    m_chips->setChip("auto", texts.text("自动", "Auto"));
    m_chips->setChip("manual", texts.text("手动", "Manual"));
    m_manual->retranslate(texts);
    applyState(m_holder.state());
}

void NodeSelectionCard::applyState(const core::ConnectionControllerState& state) {
    const bool manual = state.proxySelectorMode == settings::ProxySelectorMode::manual;
    m_chips->setSelected(manual ? QStringLiteral("manual") : QStringLiteral("auto"));
    m_manual->setVisible(manual);
    m_selectorEditor->setVisible(!manual);
}

void NodeSelectionCard::selectorConfigEdited(const x::SelectorConfig& selector, SelectorChange change) {
    core::ProxySelectorConfigChanged event{selector};
    event.selectorChanged = change == SelectorChange::selector;
    event.filterChanged = change == SelectorChange::filter;
    event.balancerChanged = change == SelectorChange::balancer;
    m_holder.add(event);
}

} // namespace shell
