#pragma once

#include "AppLocalizations.h"
#include "Card.h"
#include "ConnectionControllerState.h"

#include "Subscription.h"

class QLabel;

namespace ui {
class ChoiceChips;
} // namespace ui

namespace shell {

class ConnectionHolder;
class ManualModeCard;
class NodeSelectionEvents;

// How the proxy selector picks its node: automatically, or by hand with the manual-mode card.
class NodeSelectionCard final : public ui::Card {
    Q_OBJECT
public:
    NodeSelectionCard(ConnectionHolder& holder, NodeSelectionEvents& nodeSelection, const settings::AppLocalizations& texts,
                      QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);
    ui::ChoiceChips* chips() const { return m_chips; }
    ManualModeCard* manualModeCard() const { return m_manual; }
    // What the selector editor of the automatic mode raises; exactly one flag is set.
    enum class SelectorChange { selector, filter, balancer };
    void selectorConfigEdited(const x::SelectorConfig& selector, SelectorChange change);

private:
    void applyState(const core::ConnectionControllerState& state);

    ConnectionHolder& m_holder;
    NodeSelectionEvents& m_nodeSelection;
    QLabel* m_subtitle;
    ui::ChoiceChips* m_chips;
    ManualModeCard* m_manual;
    QWidget* m_selectorEditor;
    engine::Subscription m_subscription;
};

} // namespace shell
