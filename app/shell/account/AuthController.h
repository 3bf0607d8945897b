#pragma once

#include "AccountUser.h"

#include "Stream.h"
#include "Subscription.h"

#include <optional>

namespace account {

class AuthService;

struct AuthState {
    std::optional<AccountUser> user;  // none: signed out
    bool operator==(const AuthState&) const = default;
};

struct AuthEvent {};
struct AuthUserChanged : AuthEvent {
    std::optional<AccountUser> user;
};

// Who is signed in, for the pages and the root view.
class AuthController {
public:
    explicit AuthController(AuthService& service);
    ~AuthController();
    AuthController(const AuthController&) = delete;
    AuthController& operator=(const AuthController&) = delete;

    const AuthState& state() const { return m_state; }
    // A new listener gets the current state first; equal states are not sent again.
    const engine::ReplayStream<AuthState>& states() const { return m_states; }
    void add(const AuthUserChanged& event);
    // Ends the subscription to the service's users.
    void close();

private:
    AuthState m_state;
    engine::ReplayStream<AuthState> m_states;
    engine::Subscription m_users;
};

} // namespace account
