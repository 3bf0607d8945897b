/*
 * Picks the event that stores one new node from the view on screen, and moves the row into it.
 */
#include "NewNodeEvent.h"

namespace nodes {

namespace {
const QString kDefaultGroupName = QStringLiteral("default");
} // namespace

NodeListEvent newNodeEvent(const std::optional<NodeView>& shown, db::OutboundHandler row) {
    if (!shown) return AddNode{std::move(row)};
    // A shown group named "default" falls through to the plain AddNode at the end.
    if (const auto* group = std::get_if<db::OutboundHandlerGroup>(&*shown); group && group->name != kDefaultGroupName)
        return AddNodes{{std::move(row)}, group->name};
    if (std::holds_alternative<db::SubscriptionInfo>(*shown)) return AddNodes{{std::move(row)}, kDefaultGroupName, true};
    return AddNode{std::move(row)};
}

} // namespace nodes
