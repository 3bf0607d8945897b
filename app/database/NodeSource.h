#pragma once

#include "Rows.h"

#include <variant>

namespace db {

// A subscription as the node list shows it: the nine fields of its row.
struct SubscriptionInfo : Subscription {
    SubscriptionInfo() = default;
    explicit SubscriptionInfo(Subscription row) : Subscription(std::move(row)) {}
};

// The single source that stands for every node.
struct AllNodesSource {
    static QString key() { return QStringLiteral("all"); }
    bool operator==(const AllNodesSource&) const = default;
};

// What the node list shows nodes of: all nodes, a node group or a subscription.
using NodeSource = std::variant<AllNodesSource, OutboundHandlerGroup, SubscriptionInfo>;

} // namespace db
