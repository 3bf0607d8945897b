#pragma once

#include "NodeListState.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>

namespace core {
class CoreController;
class MessageHost;
class XApiClient;
} // namespace core
namespace db {
class OutboundRepository;
}
namespace engine {
class Clock;
}

namespace nodes {

class HandlerUsability;
class NodeTestHost;
class UsabilityPool;

struct NodeTestServices {
    db::OutboundRepository& repository;
    core::XApiClient& api;
    core::CoreController& core;
    core::MessageHost& messages;
    UsabilityPool& pool;
    HandlerUsability& rechecks;  // its result writer stores every result
    engine::Clock& clock;
};

// The node list's tests: usability, speed and country. Results are shown as they come and
// stored in batches. Of two tests of one node only the newer one's answer counts. A test's
// failure is logged and ends only that test; nothing throws. UI thread only.
class NodeTests {
public:
    NodeTests(NodeTestHost& host, NodeTestServices services);
    ~NodeTests();
    NodeTests(const NodeTests&) = delete;
    NodeTests& operator=(const NodeTests&) = delete;

    // rows none: every shown row.
    QCoro::Task<> testNodes(std::optional<NodeRows> rows);
    // When the stream ends or fails, every node it did not answer loses its mark at once.
    QCoro::Task<> speedTestNodes(std::optional<NodeRows> rows);
    // The shown rows, with the state's busy flag; a failure is shown to the user.
    QCoro::Task<> populateCountries();
    // Every node without a country. One run at a time: asked again meanwhile, it runs once more.
    QCoro::Task<> updateMissingCountries();
    // Rechecks the rows, then looks up their countries.
    QCoro::Task<> updateCountry(QList<db::OutboundHandler> rows);

    // The marks a reload puts back on rows whose test still runs.
    bool isUsabilityTesting(std::int64_t id) const;
    bool isSpeedTesting(std::int64_t id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace nodes
