#pragma once

namespace account {
class AuthController;
class AuthService;
} // namespace account
namespace engine {
class Clock;
}

namespace shell {

// What the account pages work with; none of the first two: sign-in is unavailable.
struct AccountPageServices {
    account::AuthService* auth = nullptr;
    account::AuthController* controller = nullptr;
    engine::Clock* clock = nullptr;  // the resend countdown's
    // Elevated runs offer the e-mail sign-in only: a browser started as root is not the user's.
    bool runningAsAdministrator = false;
};

} // namespace shell
