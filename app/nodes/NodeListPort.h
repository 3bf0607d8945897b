#pragma once

#include "NodeListEvents.h"
#include "NodeListState.h"

#include "Stream.h"

namespace nodes {

// What a view of the node list works with: the states it shows and the events it raises.
class NodeListPort {
public:
    virtual ~NodeListPort() = default;
    virtual void add(NodeListEvent event) = 0;
    virtual const NodeListState& state() const = 0;
    virtual const engine::ReplayStream<NodeListState>& states() const = 0;
};

} // namespace nodes
