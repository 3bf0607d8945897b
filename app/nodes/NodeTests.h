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
    HandlerUsability& rechecks;
    engine::Clock& clock;
};

// The node list's tests: usability, speed and country. Results are shown as they come and
// stored in batches. UI thread only.
class NodeTests {
public:
    NodeTests(NodeTestHost& host, NodeTestServices services);
    ~NodeTests();
    NodeTests(const NodeTests&) = delete;
    NodeTests& operator=(const NodeTests&) = delete;

    // rows none: every shown row.
    QCoro::Task<> testNodes(std::optional<NodeRows> rows);
    QCoro::Task<> speedTestNodes(std::optional<NodeRows> rows);
    QCoro::Task<> populateCountries();
    QCoro::Task<> updateMissingCountries();
    // Rechecks the rows, then looks up their countries. Never throws.
    QCoro::Task<> updateCountry(QList<db::OutboundHandler> rows);

    // The marks a reload puts back on rows whose test still runs.
    bool isUsabilityTesting(std::int64_t id) const;
    bool isSpeedTesting(std::int64_t id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace nodes
