#pragma once

#include "CoreEventSinks.h"

namespace core {

// Stands in until the subscription auto-updater exists: nothing announces updates.
class NoSubscriptionUpdates final : public SubscriptionUpdates {
public:
    engine::Subscription listen(std::function<void()>) override { return {}; }
    void notifySubscriptionsChanged() override {}
};

} // namespace core
