#pragma once

#include "AppLocalizations.h"
#include "ConnectionControllerState.h"

#include "Card.h"

#include "Subscription.h"

#include <QCoroTask>
#include <QList>

namespace ui {
class ChoiceChips;
} // namespace ui

namespace shell {

class ConnectionHolder;
class CustomRouteModeSource;

// The route mode: the three built-in modes, then one chip per custom mode read once when the
// card is made. A tap raises RoutingModeChanged.
class RouteModeCard final : public ui::Card {
    Q_OBJECT
public:
    RouteModeCard(ConnectionHolder& holder, CustomRouteModeSource& customModes, const settings::AppLocalizations& texts,
                  QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);
    ui::ChoiceChips* chips() const { return m_chips; }

private:
    void showCustomModes(const QList<core::CustomRouteMode>& rows);
    void applyState(const core::ConnectionControllerState& state);
    void onChip(const QString& key);

    ConnectionHolder& m_holder;
    settings::AppLocalizations m_texts;
    ui::ChoiceChips* m_chips;
    QList<core::CustomRouteMode> m_customModes;
    engine::Subscription m_subscription;
    // Last: it ends before the chips it fills go.
    engine::Subscription m_customModesSubscription;
};

} // namespace shell
