#include "NewNodeEvent.h"

namespace nodes {

NodeListEvent newNodeEvent(const std::optional<NodeView>& shown, db::OutboundHandler row) {
    const auto* group = shown ? std::get_if<db::OutboundHandlerGroup>(&*shown) : nullptr;
    if (group != nullptr && group->name != QStringLiteral("default")) {
        return AddNodes{{std::move(row)}, group->name};
    }
    return AddNode{std::move(row)};
}

} // namespace nodes
