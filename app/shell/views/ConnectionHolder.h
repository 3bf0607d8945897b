#pragma once

#include "ConnectionControllerState.h"
#include "ConnectionEvents.h"

#include "Stream.h"

namespace shell {

// The home page's state holder as the views see it: the latest state, its stream, and the
// events the controls raise.
class ConnectionHolder {
public:
    virtual ~ConnectionHolder() = default;
    virtual const core::ConnectionControllerState& state() const = 0;
    // Hands a new listener the current state first.
    virtual const engine::ReplayStream<core::ConnectionControllerState>& states() const = 0;
    virtual void add(core::ConnectionEvent event) = 0;
};

// The node list's events that the home page's choices raise.
class NodeSelectionEvents {
public:
    virtual ~NodeSelectionEvents() = default;
    virtual void manualSelectorModeChosen(settings::ProxySelectorMode mode) = 0;
    virtual void keepSingleSelection() = 0;
};

} // namespace shell
