#pragma once

#include "Subscription.h"

#include "x/clientgrpc/clientgrpc.pb.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>

namespace core {

// The subscription auto-updater as the core controller sees it.
class SubscriptionUpdates {
public:
    virtual ~SubscriptionUpdates() = default;
    // listener runs after every update the updater announces.
    [[nodiscard]] virtual engine::Subscription listen(std::function<void()> listener) = 0;
    // The running core updated subscriptions itself.
    virtual void notifySubscriptionsChanged() = 0;
};

// Records a node failure that the running core reported.
class HandlerErrors {
public:
    virtual ~HandlerErrors() = default;
    // The node whose usability changed on the recheck, for the node list to reload.
    virtual QCoro::Task<std::optional<std::int64_t>> onHandlerError(x::clientgrpc::HandlerError error) = 0;
};

// The node list while it is open: reloads one node after the core changed it.
class NodeReloader {
public:
    virtual ~NodeReloader() = default;
    virtual void reloadNode(std::int64_t id) = 0;
};

} // namespace core
