#pragma once

#include "AppLocalizations.h"
#include "ConnectionControllerState.h"

#include "Subscription.h"

#include <QScrollArea>

namespace shell {

struct HomeServices;
class FakeDnsCard;
class InboundModeCard;
class NodeSelectionCard;
class RouteModeCard;

// The column of mode cards; the node-selection card only while the active route mode uses the
// proxy selector.
class HomeDashboard final : public QScrollArea {
    Q_OBJECT
public:
    HomeDashboard(HomeServices& services, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);

private:
    void applyState(const core::ConnectionControllerState& state);

    RouteModeCard* m_routeMode;
    InboundModeCard* m_inboundMode;
    NodeSelectionCard* m_nodeSelection;
    FakeDnsCard* m_fakeDns;
    engine::Subscription m_subscription;
};

} // namespace shell
