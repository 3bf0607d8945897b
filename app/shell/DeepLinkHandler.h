#pragma once

#include "DeepLink.h"

#include <QCoroTask>
#include <QString>

namespace shell {

// Adds a subscription (the subscriptions' state holder).
class SubscriptionLinkTarget {
public:
    virtual ~SubscriptionLinkTarget() = default;
    virtual void addSubscription(const QString& name, const QString& url) = 0;
};

// Asks the user whether a subscription a link brought may be added; shows name and address
// as plain text.
class SubscriptionLinkConfirmation {
public:
    virtual ~SubscriptionLinkConfirmation() = default;
    virtual QCoro::Task<bool> confirmAddSubscription(const QString& name, const QString& url) = 0;
};

// Tells the user that a link was not used, and why.
class DeepLinkNotices {
public:
    virtual ~DeepLinkNotices() = default;
    virtual void linkRefused(LinkRefusal why) = 0;
};

// The sign-in that a login-callback link completes.
class SignInCallbackTarget {
public:
    virtual ~SignInCallbackTarget() = default;
    virtual bool isSignInPending() const = 0;
    // Success or failure is shown by the sign-in itself once the code exchange has answered.
    virtual void completeSignIn(const QString& callbackLink) = 0;
};

// Acts on one ombrix link. A subscription is added only after the user confirmed it; a
// login-callback is passed on only while a sign-in waits for it. A link refused for what it
// holds, or that fails to decode, is logged and the user told why; nothing of its query is
// logged.
class DeepLinkHandler {
public:
    DeepLinkHandler(SubscriptionLinkConfirmation& confirmation, SubscriptionLinkTarget& subscriptions,
                    SignInCallbackTarget& signIn, DeepLinkNotices& notices);

    // Never throws.
    QCoro::Task<> handleDeepLink(QString link);

private:
    SubscriptionLinkConfirmation& m_confirmation;
    SubscriptionLinkTarget& m_subscriptions;
    SignInCallbackTarget& m_signIn;
    DeepLinkNotices& m_notices;
};

} // namespace shell
