#pragma once

#include "AppLocalizations.h"
#include "Card.h"
#include "ConnectionControllerState.h"
#include "ProxySelectorEditing.h"

#include "Subscription.h"

#include <memory>
#include <optional>

class QLabel;

namespace nodes {
class SelectorEdits;
} // namespace nodes

namespace ui {
class ChoiceChips;
} // namespace ui

namespace shell {

class ConnectionHolder;
class ManualModeCard;
class NodeSelectionEvents;

// How the proxy selector picks its node: automatically, with the selector editor over the proxy
// selector, or by hand with the manual-mode card.
class NodeSelectionCard final : public ui::Card {
    Q_OBJECT
public:
    // Without `proxySelector` the automatic mode shows no editor.
    NodeSelectionCard(ConnectionHolder& holder, NodeSelectionEvents& nodeSelection, const settings::AppLocalizations& texts,
                      std::optional<ProxySelectorEditing> proxySelector = std::nullopt, QWidget* parent = nullptr);
    ~NodeSelectionCard() override;
    void retranslate(const settings::AppLocalizations& texts);
    ui::ChoiceChips* chips() const { return m_chips; }
    ManualModeCard* manualModeCard() const { return m_manual; }
    // The place of the automatic mode's editor, and the editor once the state holds the proxy
    // selector (null before).
    QWidget* selectorEditorSlot() const { return m_selectorEditor; }
    nodes::SelectorEditor* selectorEditor() const { return m_editor; }
    // What the selector editor of the automatic mode raises; exactly one flag is set.
    enum class SelectorChange { selector, filter, balancer };
    void selectorConfigEdited(const x::SelectorConfig& selector, SelectorChange change);

private:
    void applyState(const core::ConnectionControllerState& state);
    void showEditor(const x::SelectorConfig& config);

    ConnectionHolder& m_holder;
    NodeSelectionEvents& m_nodeSelection;
    QLabel* m_subtitle;
    ui::ChoiceChips* m_chips;
    ManualModeCard* m_manual;
    QWidget* m_selectorEditor;
    settings::AppLocalizations m_texts;
    std::optional<ProxySelectorEditing> m_editing;
    std::shared_ptr<nodes::SelectorEdits> m_edits;
    nodes::SelectorEditor* m_editor = nullptr;
    engine::Subscription m_subscription;
};

} // namespace shell
