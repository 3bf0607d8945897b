#pragma once

#include "AppError.h"

namespace account {

// How the outcome of a sign-in through the login-callback link reaches the user.
class SignInNotices {
public:
    virtual ~SignInNotices() = default;
    virtual void signedInFromLink() = 0;
    virtual void signInFromLinkFailed(const engine::AppError& error) = 0;
};

} // namespace account
