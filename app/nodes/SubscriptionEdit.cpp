/*
 * Tells whether a saved form differs from the stored subscription, pairing the stored id with the
 * form's name and link.
 */
#include "SubscriptionEdit.h"

namespace nodes {

std::optional<EditSubscription> editEventFor(const db::SubscriptionInfo& subscription,
                                             const SubscriptionFormData& saved) {
    if (saved.name == subscription.name && saved.link == subscription.link) return std::nullopt;
    return EditSubscription{subscription.id, saved.name, saved.link};
}

} // namespace nodes
