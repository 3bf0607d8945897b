#pragma once

#include <QCoroTask>

#include <cstdint>

namespace nodes {

// Asks the core to update subscriptions and shows the outcome to the user.
class SubscriptionUpdater {
public:
    virtual ~SubscriptionUpdater() = default;
    // Fails with the request's error; the outcome of a finished request is shown by the updater.
    virtual QCoro::Task<> updateOneSubscription(std::int64_t id) = 0;
    // Catches and reports its own failures.
    virtual QCoro::Task<> updateAllSubscriptions() = 0;
};

} // namespace nodes
