#pragma once

#include "CoreEventSinks.h"
#include "DnsBlocking.h"
#include "ConnectionHolder.h"
#include "DeepLinkHandler.h"

namespace host {

// The DNS guard of TUN mode is not part of this program yet: blocking fails with a clear text,
// so a TUN start stops instead of running with DNS outside the tunnel.
class UnavailableDnsBlocking final : public core::DnsBlocking {
public:
    QCoro::Task<> blockDefaultDns(QString deviceName) override;
    QCoro::Task<> unblockDefaultDns() override;
};

// No subscription auto-updater yet: nothing announces updates.
class NoSubscriptionUpdates final : public core::SubscriptionUpdates {
public:
    engine::Subscription listen(std::function<void()>) override { return {}; }
    void notifySubscriptionsChanged() override {}
};

// Node failures are logged until the node list records them.
class LoggedHandlerErrors final : public core::HandlerErrors {
public:
    QCoro::Task<> onHandlerError(x::clientgrpc::HandlerError error) override;
};

// No node list yet: its events go nowhere.
class NoNodeSelection final : public shell::NodeSelectionEvents {
public:
    void manualSelectorModeChosen(settings::ProxySelectorMode) override {}
    void keepSingleSelection() override {}
};

// No sign-in in this build: a login-callback link never has a sign-in waiting for it.
class NoSignIn final : public shell::SignInCallbackTarget {
public:
    bool isSignInPending() const override { return false; }
    void completeSignIn(const QString&) override {}
};

} // namespace host
