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

// TUN or system proxy. Without administrator rights the TUN chip is disabled and a hint says
// why; a stored TUN mode still shows selected.
class InboundModeCard final : public ui::Card {
    Q_OBJECT
public:
    InboundModeCard(ConnectionHolder& holder, bool runningAsAdministrator, const settings::AppLocalizations& texts,
                    QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);
    ui::ChoiceChips* chips() const { return m_chips; }

private:
    void applyState(const core::ConnectionControllerState& state);

    ConnectionHolder& m_holder;
    bool m_runningAsAdministrator;
    ui::ChoiceChips* m_chips;
    QLabel* m_hint;
    engine::Subscription m_subscription;
};

} // namespace shell
