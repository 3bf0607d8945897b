#include "ManualModeCard.h"

#include "ChoiceChips.h"
#include "ConnectionHolder.h"
#include "MakeChild.h"
#include "SelectorEditor.h"
#include "SelectorNodeList.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

ManualModeCard::ManualModeCard(ConnectionHolder& holder, NodeSelectionEvents& nodeSelection,
                               const settings::AppLocalizations& texts, const nodes::SelectorEditorServices* pickers,
                               QWidget* parent)
    : ui::Card(parent), m_holder(holder), m_nodeSelection(nodeSelection) {
    setObjectName(QStringLiteral("manualModeCard"));
    m_modeChips = ui::makeChild<ui::ChoiceChips>(this);
    body()->addWidget(m_modeChips);
    m_balanceHeading = ui::makePlainLabel(this, QStringLiteral("balanceHeading"));
    body()->addWidget(m_balanceHeading);
    m_balanceChips = ui::makeChild<ui::ChoiceChips>(this);
    body()->addWidget(m_balanceChips);
    m_chainHeading = ui::makePlainLabel(this, QStringLiteral("chainHeading"));
    body()->addWidget(m_chainHeading);
    if (pickers) {
        nodes::NodeListPort& nodeList = pickers->nodeList;
        const nodes::SelectorNodeMenu::Sources sources{pickers->repository,
                                                       [&nodeList] { return nodes::pickerViews(nodeList); }};
        m_landNodes = ui::makeChild<nodes::SelectorNodeList>(this, sources, texts);
        m_landNodes->setObjectName(QStringLiteral("landNodes"));
        body()->addWidget(m_landNodes);
        connect(m_landNodes, &nodes::SelectorNodeList::addRequested, this, [this](std::int64_t id) { addLandHandler(id); });
        connect(m_landNodes, &nodes::SelectorNodeList::removeRequested, this,
                [this](std::int64_t id) { removeLandHandler(id); });
    } else {
        // No chain to show: no heading over nothing.
        m_chainHeading->hide();
    }

    connect(m_modeChips, &ui::ChoiceChips::chipClicked, this, [this](const QString& key) {
        if (key == QLatin1String("single")) {
            m_holder.add(core::ManualSelectionModeChanged{settings::ProxySelectorManualNodeSelectionMode::single});
            m_nodeSelection.keepSingleSelection();
        } else {
            m_holder.add(core::ManualSelectionModeChanged{settings::ProxySelectorManualNodeSelectionMode::multiple});
        }
    });
    connect(m_balanceChips, &ui::ChoiceChips::chipClicked, this, [this](const QString& key) {
        m_holder.add(core::BalanceStrategyChanged{key == QLatin1String("RANDOM") ? x::SelectorConfig::RANDOM
                                                                                 : x::SelectorConfig::MEMORY});
    });
    retranslate(texts);
    m_subscription = holder.states().subscribe([this](const core::ConnectionControllerState& s) { applyState(s); });
}

void ManualModeCard::retranslate(const settings::AppLocalizations& texts) {
    titleLabel()->setText(texts.text("手动模式", "Manual Mode"));
    m_modeChips->setChip("single", texts.text("单节点", "Single Node"));
    m_modeChips->setChip("multiple", texts.text("多节点", "Multiple Nodes"));
    m_balanceHeading->setText(texts.text("负载均衡", "Balance Strategy"));
    m_balanceChips->setChip("RANDOM", texts.text("随机", "Random"));
    m_balanceChips->setChip("MEMORY", texts.text("记忆", "Memory"));
    m_chainHeading->setText(texts.text("代理链", "Node Chain"));
    m_chainHeading->setToolTip(texts.text("选中的节点将使用以下节点组成代理链。链的最后一个节点为落地节点。",
                                          "Nodes selected will use the following nodes in a node chain. The last "
                                          "node in the chain is the landing node."));
    if (m_landNodes) m_landNodes->retranslate(texts);
    applyState(m_holder.state());
}

void ManualModeCard::applyState(const core::ConnectionControllerState& state) {
    const auto& manual = state.manualSelection;
    const bool multiple = manual.mode == settings::ProxySelectorManualNodeSelectionMode::multiple;
    m_modeChips->setSelected(multiple ? QStringLiteral("multiple") : QStringLiteral("single"));
    m_balanceHeading->setVisible(multiple);
    m_balanceChips->setVisible(multiple);
    m_balanceChips->setSelected(manual.balanceStrategy == x::SelectorConfig::RANDOM ? QStringLiteral("RANDOM")
                                                                                    : QStringLiteral("MEMORY"));
    if (m_landNodes) m_landNodes->setIds(QList<std::int64_t>(manual.landHandlers.begin(), manual.landHandlers.end()));
}

void ManualModeCard::addLandHandler(qint64 id) {
    QList<qint64> ids = m_holder.state().manualSelection.landHandlers;
    ids.append(id);
    m_holder.add(core::LandHandlersChanged{ids});
}

void ManualModeCard::removeLandHandler(qint64 id) {
    QList<qint64> ids = m_holder.state().manualSelection.landHandlers;
    ids.removeAll(id);
    m_holder.add(core::LandHandlersChanged{ids});
}

} // namespace shell
