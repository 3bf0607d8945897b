#pragma once

#include "AccountUser.h"
#include "AuthClient.h"

#include "Stream.h"

#include <QCoroTask>

#include <optional>

namespace account {

// The code name of the error a sign-in throws when no secret service can keep its session.
inline constexpr const char* kNoSecureStoreCode = "no-secure-store";
// The code name of the error a sign-in through a provider throws when no program opened its
// page; the error's text is the page's address.
inline constexpr const char* kNoBrowserCode = "no-browser";

// What the account pages do with the back end. Errors are engine::AppError with the back
// end's text; the pages show them.
class AuthService {
public:
    virtual ~AuthService() = default;

    // False when the deployment names no back end: sign-in is unavailable.
    virtual bool isAvailable() const = 0;
    virtual std::optional<AccountUser> currentUser() const = 0;
    // Replays the latest user to every new listener.
    virtual const engine::ReplayStream<std::optional<AccountUser>>& userChanges() const = 0;

    virtual QCoro::Task<> sendLoginCode(QString email) = 0;
    virtual QCoro::Task<> verifyLoginCode(QString email, QString code) = 0;
    // Done once the browser was asked to open the provider's page; the sign-in completes when
    // the browser returns through the login-callback link.
    virtual QCoro::Task<> signInWithProvider(AuthProvider provider) = 0;
    // Fails only with "Log out failed"; the local session is gone either way.
    virtual QCoro::Task<> logout() = 0;
    // "No Current User", "No Token" or the function's error; success also ends the session.
    virtual QCoro::Task<> deleteAccount() = 0;
};

} // namespace account
