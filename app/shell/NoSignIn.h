#pragma once

#include "DeepLinkHandler.h"

namespace shell {

// Stands in until sign-in exists: a login-callback link never has a sign-in waiting for it.
class NoSignIn final : public SignInCallbackTarget {
public:
    bool isSignInPending() const override { return false; }
    void completeSignIn(const QString&) override {}
};

} // namespace shell
