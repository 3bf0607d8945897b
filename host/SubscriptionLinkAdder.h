#pragma once

#include "DeepLinkHandler.h"
#include "NodeImport.h"

namespace nodes {
class SubscriptionController;
}

namespace host {

// Adds a subscription a confirmed link, the clipboard or the add dialog brought, through the
// subscription controller: stored, then fetched at once. A link already stored, one that is not
// http(s) and a failed update are told to the user there.
class SubscriptionLinkAdder final : public shell::SubscriptionLinkTarget, public nodes::SubscriptionSink {
public:
    explicit SubscriptionLinkAdder(nodes::SubscriptionController& controller) : m_controller(controller) {}

    void addSubscription(const QString& name, const QString& url) override;

private:
    nodes::SubscriptionController& m_controller;
};

} // namespace host
