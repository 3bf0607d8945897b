/*
 * Names a view by probing the variant for a group, then a subscription; otherwise it means all
 * nodes.
 */
#include "NodeListState.h"

namespace nodes {

QString nodeViewName(const NodeView& view) {
    if (const auto* group = std::get_if<db::OutboundHandlerGroup>(&view)) return group->name;
    if (const auto* subscription = std::get_if<db::SubscriptionInfo>(&view)) return subscription->name;
    return db::AllNodesSource::key();
}

} // namespace nodes
