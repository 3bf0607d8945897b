#pragma once

#include "TextLines.h"

#include "x/api/api.pb.h"

namespace core_api {

// The core's answer to a subscription update. A body of millions of lines that are no links
// fails each of them, so the failed lines come apart from the message: `summary` holds the counts
// and reasons with failedNodes left empty.
struct UpdateSubscriptionReply {
    x::api::UpdateSubscriptionResponse summary;
    engine::TextLines failedNodes;
};

} // namespace core_api
