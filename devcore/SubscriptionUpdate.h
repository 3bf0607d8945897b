#pragma once

#include "x/api/api.pb.h"

#include <chrono>
#include <string>

namespace devcore {

class SubscriptionStore;

// One UpdateSubscription run: each subscription's link is fetched through the request's
// handlers in turn (direct, and the SOCKS5 nodes among them; other nodes are passed over),
// decoded, and its nodes updated. A fetch error on every route, a timeout or a body without a
// node leaves that subscription's nodes as they were and counts it as failed, with the reason
// under its link.
class SubscriptionUpdate {
public:
    struct Reply {
        x::api::UpdateSubscriptionResponse counts;  // failedNodes left empty
        // failedNodes, encoded: the reply is counts' encoding followed by these bytes.
        std::string failedNodes;
    };
    static Reply run(const x::api::UpdateSubscriptionRequest& request, SubscriptionStore& store,
                     std::chrono::milliseconds fetchTimeout);
};

} // namespace devcore
