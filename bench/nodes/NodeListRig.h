#pragma once

#include "HandlerUsability.h"
#include "NodeListController.h"
#include "UsabilityPool.h"

#include "Clock.h"
#include "DevcoreStack.h"
#include "OutboundRepository.h"

#include <QTemporaryDir>

#include <memory>

namespace bench {

// A node list as the application makes it, over the pool of the size it was given. The pool and
// the rechecks go with it, after the list.
struct NodeList {
    NodeList(core::testing::DevcoreStack& stack, db::OutboundRepository& repository, engine::Clock& clock,
             std::size_t poolSize);

    std::unique_ptr<nodes::UsabilityPool> pool;
    std::unique_ptr<nodes::HandlerUsability> rechecks;
    std::unique_ptr<nodes::NodeListController> controller;
};

// The development-core stack started in a temporary folder, with its repository, on the system
// clock: what every benchmark of the node list runs over.
class NodeListRig {
public:
    NodeListRig();
    ~NodeListRig();
    NodeListRig(const NodeListRig&) = delete;
    NodeListRig& operator=(const NodeListRig&) = delete;

    core::testing::DevcoreStack& stack() { return *m_stack; }
    db::OutboundRepository& repository() { return *m_repository; }
    std::unique_ptr<NodeList> makeNodeList(std::size_t poolSize = nodes::UsabilityPool::kDefaultSize);

private:
    QTemporaryDir m_dir;
    engine::SystemClock m_clock;
    std::unique_ptr<core::testing::DevcoreStack> m_stack;
    std::unique_ptr<db::OutboundRepository> m_repository;
};

} // namespace bench
