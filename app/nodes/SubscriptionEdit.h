#pragma once

#include "SubscriptionController.h"
#include "SubscriptionFormData.h"

#include "NodeSource.h"

#include <optional>

namespace nodes {

// What saving the edit view of `subscription` with `saved` raises: nothing when neither the name
// nor the link changed, else the edit with both.
std::optional<EditSubscription> editEventFor(const db::SubscriptionInfo& subscription,
                                             const SubscriptionFormData& saved);

} // namespace nodes
