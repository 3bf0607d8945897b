/*
 * Mirrors the service's user into a state stream and drops repeats.
 */
#include "AuthController.h"

#include "AuthService.h"

namespace account {

AuthController::AuthController(AuthService& service)
    : m_state{service.currentUser()}, m_states(m_state) {
    // Subscribing replays the latest user at once; add() drops it when it equals the initial
    // state.
    m_users = service.userChanges().subscribe(
        [this](const std::optional<AccountUser>& user) { add(AuthUserChanged{{}, user}); });
}

AuthController::~AuthController() = default;

void AuthController::add(const AuthUserChanged& event) {
    AuthState next{event.user};
    if (next == m_state) return;
    m_state = std::move(next);
    m_states.push(m_state);
}

void AuthController::close() { m_users = {}; }

} // namespace account
