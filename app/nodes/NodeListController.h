#pragma once

#include "CoreEventSinks.h"
#include "NodeListEvents.h"
#include "NodeListPort.h"
#include "NodeListState.h"
#include "StatePublisher.h"

#include "Stream.h"

#include <QCoroTask>

#include <memory>

namespace core {
class CoreController;
class MessageHost;
class SubscriptionUpdates;
class XApiClient;
} // namespace core
namespace db {
class OutboundRepository;
}
namespace engine {
class Clock;
}
namespace settings {
class SettingsStore;
}

namespace nodes {

class HandlerUsability;
class UsabilityPool;

struct NodeListServices {
    db::OutboundRepository& repository;
    core::CoreController& core;
    core::SubscriptionUpdates& updater;
    settings::SettingsStore& settings;
    core::MessageHost& messages;
    core::XApiClient& api;
    UsabilityPool& pool;
    HandlerUsability& rechecks;
    engine::Clock& clock;
};

// The state holder behind the nodes page. Registers with the core controller as the node list
// for its life. Events are handled as they come, each without waiting for earlier ones; a
// handler's failure is logged as "<event> error" and shown. UI thread only.
class NodeListController final : public core::NodeReloader, public NodeListPort {
public:
    // publishInterval: the shortest time between two publications.
    explicit NodeListController(NodeListServices services,
                                std::chrono::milliseconds publishInterval = StatePublisher::kDefaultInterval);
    ~NodeListController() override;
    NodeListController(const NodeListController&) = delete;
    NodeListController& operator=(const NodeListController&) = delete;

    void add(NodeListEvent event) override;
    // The same, for a caller that waits for the event's end: false when it failed (already
    // reported) or the list went before its end. AddNode, AddNodes and UpdateNode end once stored
    // and shown; the country lookup of their nodes goes on after.
    QCoro::Task<bool> run(NodeListEvent event);

    // The state as it is now; rows that test answers changed are sorted when it is next published.
    const NodeListState& state() const override;
    // Every publication, at most one per 50 ms; a new listener gets the latest state first.
    const engine::ReplayStream<NodeListState>& states() const override;

    void reloadNode(std::int64_t id) override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace nodes
