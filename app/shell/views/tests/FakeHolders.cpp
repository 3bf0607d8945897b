#include "FakeHolders.h"

#include "TestSupport.h"

namespace shell::testing {

namespace {
core::ConnectionControllerState initialState() {
    core::ConnectionControllerState state;
    state.status = core::XStatus::disconnected;
    state.routeMode = core::RouteModeChoice{settings::DefaultRouteMode::black};
    state.usesProxySelector = true;
    return state;
}
} // namespace

FakeConnectionHolder::FakeConnectionHolder() : m_state(initialState()), m_states(m_state) {}

void FakeConnectionHolder::change(const std::function<void(core::ConnectionControllerState&)>& edit) {
    edit(m_state);
    m_states.push(m_state);
    engine::testing::drainEvents();
}

} // namespace shell::testing
