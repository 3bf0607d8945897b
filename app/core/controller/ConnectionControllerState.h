#pragma once

#include "RouteModeChoice.h"
#include "XStatus.h"

#include "SettingsTypes.h"

#include "x/router.pb.h"

#include <QList>

#include <optional>

namespace core {

// The manual choice of nodes for the proxy selector.
struct ManualSelectionState {
    settings::ProxySelectorManualNodeSelectionMode mode = settings::ProxySelectorManualNodeSelectionMode::single;
    x::SelectorConfig::BalanceStrategy balanceStrategy = x::SelectorConfig::MEMORY;
    QList<qint64> landHandlers;

    bool operator==(const ManualSelectionState&) const = default;
};

// What the home page shows of the connection and of the choices that shape it.
struct ConnectionControllerState {
    XStatus status = XStatus::unknown;
    // None while the active custom mode is not loaded (or could not be).
    std::optional<RouteModeChoice> routeMode;
    std::optional<bool> usesProxySelector;
    settings::ProxySelectorMode proxySelectorMode = settings::ProxySelectorMode::manual;
    ManualSelectionState manualSelection;
    // The stored selector "代理", for the editor of the automatic mode.
    std::optional<x::SelectorConfig> proxySelectorConfig;
    settings::InboundMode inboundMode = settings::InboundMode::tun;
    bool fakeDns = true;

    bool operator==(const ConnectionControllerState& other) const;
};

} // namespace core
