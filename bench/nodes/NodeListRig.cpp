/*
 * Builds what a node-list benchmark runs over: a started stack in a temporary folder, a repository
 * on its database, and node lists made from both. The constructor returns only once the stack's
 * start task has finished. Lists work on the rig's own stack, repository and clock, so destroy
 * them before the rig.
 */
#include "NodeListRig.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <stdexcept>

namespace bench {

// Members are built in declaration order, which this relies on: the rechecks take the pool, and
// the controller takes both.
NodeList::NodeList(core::testing::DevcoreStack& stack, db::OutboundRepository& repository, engine::Clock& clock,
                   std::size_t poolSize)
    : pool(std::make_unique<nodes::UsabilityPool>(stack.apiClient(), poolSize)),
      rechecks(std::make_unique<nodes::HandlerUsability>(repository, *pool, stack.settings(), clock)),
      controller(std::make_unique<nodes::NodeListController>(
          nodes::NodeListServices{repository, stack.coreController(), stack.subscriptions, stack.settings(),
                                  stack.messages, stack.apiClient(), *pool, *rechecks, clock})) {}

NodeListRig::NodeListRig() {
    if (!m_dir.isValid()) throw std::runtime_error("no temporary folder");
    m_stack = std::make_unique<core::testing::DevcoreStack>(QStringLiteral(DEVCORE_LIBRARY_PATH), m_dir.path());
    m_stack->devcore().reset();
    engine::testing::runTask(m_stack->start());
    m_repository = std::make_unique<db::OutboundRepository>(m_stack->database());
}

NodeListRig::~NodeListRig() {
    // Batched writes and loopback replies still on their way land while their receivers exist.
    engine::testing::processEventsFor(std::chrono::milliseconds(300));
    // The repository was made on the stack's database, so it goes first.
    m_repository.reset();
    m_stack.reset();
    engine::testing::drainEvents();
    // The stack is gone by now, so the reset goes through controls of its own.
    core::testing::DevcoreControls(QStringLiteral(DEVCORE_LIBRARY_PATH)).reset();
}

std::unique_ptr<NodeList> NodeListRig::makeNodeList(std::size_t poolSize) {
    return std::make_unique<NodeList>(*m_stack, *m_repository, m_clock, poolSize);
}

} // namespace bench
