#pragma once

#include "CoreEventSinks.h"
#include "Rows.h"

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_map>

namespace db {
class OutboundRepository;
struct HandlerChanges;
} // namespace db
namespace engine {
class Clock;
template <typename T>
class SharedPromise;
} // namespace engine
namespace settings {
class SettingsStore;
}
namespace x::api {
class HandlerUsableResponse;
}

namespace nodes {

class ResultWriter;
class UsabilityPool;

// The automatic rechecks of a node's usability, stored as ok 2 or -2: before every country
// lookup and when the running core reports that a node failed while nodes are chosen by hand.
// Owns the writer of every test result, so results of rechecks and of the user's tests are
// stored in the order they came. UI thread only.
class HandlerUsability final : public core::HandlerErrors {
public:
    static constexpr std::chrono::seconds kErrorRecheckInterval{30};

    HandlerUsability(db::OutboundRepository& repository, UsabilityPool& pool, settings::SettingsStore& settings,
                     engine::Clock& clock);
    ~HandlerUsability() override;
    HandlerUsability(const HandlerUsability&) = delete;
    HandlerUsability& operator=(const HandlerUsability&) = delete;

    // Whether a recheck resumes once its result is stored, or once the core answered with the
    // result queued for the next batch (for many rechecks that flush the writer once at the end).
    enum class Store { awaited, queued };

    // The row after the recheck, or none when it failed (logged) or the rechecks went meanwhile.
    // A recheck of an id already in flight waits for that one instead of asking the core again.
    // Never throws.
    QCoro::Task<std::optional<db::OutboundHandler>> updateHandlerUsability(db::OutboundHandler row,
                                                                           Store store = Store::awaited);
    // Rechecks of many rows at once, made on threads of their own so the UI thread only stores
    // the results, in batches; the writer gets them queued as with Store::queued. Gives the id
    // and new server address of each rechecked node that has one, in the order the rechecks
    // ended; failures are logged. Never throws.
    struct Address {
        std::int64_t id = 0;
        QString serverIp;
    };
    QCoro::Task<QList<Address>> recheckMany(QList<db::OutboundHandler> rows);
    // Manual selection only; skipped while a recheck of the id is in flight and within 30 s of
    // the id's last one. Gives the id whose ok the recheck changed, for the node list to reload.
    QCoro::Task<std::optional<std::int64_t>> onHandlerError(x::clientgrpc::HandlerError error) override;

    bool isRechecking(std::int64_t id) const { return m_inFlight.contains(id) || m_inBatches.contains(id); }
    ResultWriter& results() { return *m_results; }

private:
    using Outcome = engine::SharedPromise<std::optional<db::OutboundHandler>>;

    // None when the rechecks went while the core answered.
    QCoro::Task<std::optional<db::OutboundHandler>> recheck(db::OutboundHandler row, Store store);
    bool takeErrorRecheckTurn(std::int64_t id);
    // What an answer changes of a node.
    // testedAt: seconds since the epoch, read once for a whole batch of answers.
    static db::HandlerChanges changesOf(const x::api::HandlerUsableResponse& answer, qint64 testedAt);

    db::OutboundRepository& m_repository;
    UsabilityPool& m_pool;
    settings::SettingsStore& m_settings;
    engine::Clock& m_clock;
    std::unique_ptr<ResultWriter> m_results;
    std::map<std::int64_t, std::shared_ptr<Outcome>> m_inFlight;
    std::map<std::int64_t, std::chrono::milliseconds> m_lastErrorRecheck;
    // Ids under way in recheckMany, with how many runs hold each.
    std::unordered_map<std::int64_t, int> m_inBatches;
    // A recheck still waiting for the core or the database when its owner goes (at quit) wakes
    // to find it gone and touches nothing of it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Ends the rechecks of recheckMany still under way when this goes.
    std::stop_source m_stop;
};

} // namespace nodes
