#pragma once

#include "x/api/api.pb.h"

#include <chrono>
#include <string>

namespace devcore {

class SubscriptionStore;

// One UpdateSubscription run: each subscription's link is fetched directly (the development core
// routes nothing through the nodes it is offered), decoded, and its nodes updated. A fetch
// error, a timeout or a body without a node leaves that subscription's nodes as they were and
// counts it as failed, with the reason under its link.
class SubscriptionUpdate {
public:
    static x::api::UpdateSubscriptionResponse run(const x::api::UpdateSubscriptionRequest& request,
                                                  SubscriptionStore& store,
                                                  std::chrono::milliseconds fetchTimeout);
};

} // namespace devcore
