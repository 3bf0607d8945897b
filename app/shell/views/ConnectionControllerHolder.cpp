#include "ConnectionControllerHolder.h"

#include "ConnectionController.h"

namespace shell {

const core::ConnectionControllerState& ConnectionControllerHolder::state() const { return m_controller.state(); }

const engine::ReplayStream<core::ConnectionControllerState>& ConnectionControllerHolder::states() const {
    return m_controller.states();
}

void ConnectionControllerHolder::add(core::ConnectionEvent event) { m_controller.add(std::move(event)); }

} // namespace shell
