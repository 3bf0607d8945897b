#pragma once

#include "ConnectionHolder.h"

namespace core {
class ConnectionController;
}

namespace shell {

// The real holder behind the views.
class ConnectionControllerHolder final : public ConnectionHolder {
public:
    explicit ConnectionControllerHolder(core::ConnectionController& controller) : m_controller(controller) {}
    const core::ConnectionControllerState& state() const override;
    const engine::ReplayStream<core::ConnectionControllerState>& states() const override;
    void add(core::ConnectionEvent event) override;

private:
    core::ConnectionController& m_controller;
};

} // namespace shell
