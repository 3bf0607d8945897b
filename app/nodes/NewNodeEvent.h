#pragma once

#include "NodeListEvents.h"

namespace nodes {

// What stores a node typed in by hand: with a node group on screen the node joins that group, so
// it shows where it was added; otherwise it joins "default".
NodeListEvent newNodeEvent(const std::optional<NodeView>& shown, db::OutboundHandler row);

} // namespace nodes
