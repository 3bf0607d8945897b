#pragma once

#include "AppLocalizations.h"
#include "Card.h"
#include "ConnectionControllerState.h"

#include "Subscription.h"

#include <optional>

class QLabel;

namespace nodes {
class SelectorNodeList;
struct SelectorEditorServices;
} // namespace nodes

namespace ui {
class ChoiceChips;
} // namespace ui

namespace shell {

class ConnectionHolder;
class NodeSelectionEvents;

// The manual choice: one node or several with a balance strategy, and the node chain of land
// nodes behind the selected ones (shown where the card has the node pickers' services).
class ManualModeCard final : public ui::Card {
    Q_OBJECT
public:
    ManualModeCard(ConnectionHolder& holder, NodeSelectionEvents& nodeSelection, const settings::AppLocalizations& texts,
                   const nodes::SelectorEditorServices* pickers, QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);
    ui::ChoiceChips* modeChips() const { return m_modeChips; }
    ui::ChoiceChips* balanceChips() const { return m_balanceChips; }
    // None without the pickers' services.
    nodes::SelectorNodeList* landNodes() const { return m_landNodes; }
    // What the land-node list raises when a node is added to or removed from the chain.
    void addLandHandler(qint64 id);
    void removeLandHandler(qint64 id);

private:
    void applyState(const core::ConnectionControllerState& state);

    ConnectionHolder& m_holder;
    NodeSelectionEvents& m_nodeSelection;
    ui::ChoiceChips* m_modeChips;
    QLabel* m_balanceHeading;
    ui::ChoiceChips* m_balanceChips;
    QLabel* m_chainHeading;
    nodes::SelectorNodeList* m_landNodes = nullptr;
    engine::Subscription m_subscription;
};

} // namespace shell
