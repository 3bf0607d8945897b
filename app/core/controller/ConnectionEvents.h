#pragma once

#include "RouteModeChoice.h"

#include "SettingsTypes.h"

#include "x/router.pb.h"

#include <QList>

#include <variant>

namespace core {

// One event per user action on the home page (and the routing pages' notices).
struct ConnectionControllerStarted {};
struct ConnectRequested {};
struct DisconnectRequested {};
struct RoutingModeChanged {
    RouteModeChoice mode;
};
struct CustomRouteModeUpdated {
    CustomRouteMode routeMode;
};
struct CustomRouteModeDeleted {
    CustomRouteMode routeMode;
};
struct InboundModeChanged {
    settings::InboundMode inboundMode;
};
struct ProxySelectorModeChanged {
    settings::ProxySelectorMode mode;
};
struct ManualSelectionModeChanged {
    settings::ProxySelectorManualNodeSelectionMode mode;
};
struct BalanceStrategyChanged {
    x::SelectorConfig::BalanceStrategy strategy;
};
struct LandHandlersChanged {
    QList<qint64> landHandlers;
};
// The editor hands over the edited selector; exactly one flag says what changed.
struct ProxySelectorConfigChanged {
    x::SelectorConfig selector;
    bool selectorChanged = false;
    bool balancerChanged = false;
    bool filterChanged = false;
};
struct FakeDnsChanged {
    bool enabled;
};

using ConnectionEvent =
    std::variant<ConnectionControllerStarted, ConnectRequested, DisconnectRequested, RoutingModeChanged,
                 CustomRouteModeUpdated, CustomRouteModeDeleted, InboundModeChanged, ProxySelectorModeChanged,
                 ManualSelectionModeChanged, BalanceStrategyChanged, LandHandlersChanged,
                 ProxySelectorConfigChanged, FakeDnsChanged>;

} // namespace core
