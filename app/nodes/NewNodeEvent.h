#pragma once

#include "NodeListEvents.h"

namespace nodes {

// What stores a node typed in by hand: with a node group on screen the node joins that group, so
// it shows where it was added. A subscription cannot hold it (its update owns its nodes): then it
// joins "default", which is shown in its place. With all nodes shown it joins "default" there.
NodeListEvent newNodeEvent(const std::optional<NodeView>& shown, db::OutboundHandler row);

} // namespace nodes
