#pragma once

#include "CoreEventSinks.h"
#include "Rows.h"

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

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

class UsabilityPool;

// The automatic rechecks of a node's usability, stored as ok 2 or -2: before every country
// lookup and when the running core reports that a node failed while nodes are chosen by hand.
class HandlerUsability final : public core::HandlerErrors {
public:
    HandlerUsability(db::OutboundRepository& repository, UsabilityPool& pool, settings::SettingsStore& settings,
                     engine::Clock& clock);

    // The row after the recheck, or none when it failed (logged). Never throws.
    QCoro::Task<std::optional<db::OutboundHandler>> updateHandlerUsability(db::OutboundHandler row);
    // Manual selection only; one recheck of an id in flight and at most one per 30 s. Gives
    // the id whose ok the recheck changed, for the node list to reload.
    QCoro::Task<std::optional<std::int64_t>> onHandlerError(x::clientgrpc::HandlerError error) override;

    bool isRechecking(std::int64_t id) const { return m_inFlight.contains(id); }

private:
    db::OutboundRepository& m_repository;
    UsabilityPool& m_pool;
    settings::SettingsStore& m_settings;
    engine::Clock& m_clock;
    std::set<std::int64_t> m_inFlight;
    std::map<std::int64_t, std::chrono::milliseconds> m_lastErrorRecheck;
};

} // namespace nodes
