#pragma once

#include "NodeListState.h"

#include <QCoroTask>

#include <functional>

namespace nodes {

// What the node tests need of the node list: the state shown, and ways to change it.
class NodeTestHost {
public:
    virtual ~NodeTestHost() = default;
    virtual const NodeListState& current() const = 0;
    // Applies change to the current state at once and publishes it (coalesced); with resort the
    // rows are sorted again with the current sort afterwards.
    virtual void update(const std::function<void(NodeListState&)>& change, bool resort) = 0;
    // Reads the shown view's rows again (with the marks of running tests), sorts and publishes.
    virtual QCoro::Task<> reloadShown() = 0;
};

} // namespace nodes
