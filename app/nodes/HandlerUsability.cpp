/*
 * Asks the core whether nodes work and stores the answers through one ResultWriter. A single row
 * goes through updateHandlerUsability, which shares one running recheck per id in m_inFlight;
 * recheckMany puts whole lists through RecheckLanes and counts their ids in m_inBatches. Both
 * paths turn an answer into stored fields with changesOf. onHandlerError starts a single recheck
 * if neither map holds the id and its turn has come. Coroutines test a weak pointer to m_alive
 * after an await, before they use members again.
 */
#include "HandlerUsability.h"

#include "NodeTestLog.h"
#include "RecheckLanes.h"
#include "ResultWriter.h"
#include "UsabilityPool.h"

#include "AppError.h"
#include "Clock.h"
#include "HandlerRows.h"
#include "Log.h"
#include "OutboundRepository.h"
#include "SettingsStore.h"
#include "SharedPromise.h"
#include "XApiClient.h"

namespace nodes {

namespace {
// Past this many remembered ids the expired ones are dropped.
constexpr std::size_t kRememberedErrorRechecks = 256;
} // namespace

HandlerUsability::HandlerUsability(db::OutboundRepository& repository, UsabilityPool& pool,
                                   settings::SettingsStore& settings, engine::Clock& clock)
    : m_repository(repository),
      m_pool(pool),
      m_settings(settings),
      m_clock(clock),
      m_results(std::make_unique<ResultWriter>(repository, clock)) {}

// Stops the lanes of recheckMany; the waiting coroutines learn of the end from m_alive, which
// expires as the members go.
HandlerUsability::~HandlerUsability() { m_stop.request_stop(); }

QCoro::Task<std::optional<db::OutboundHandler>> HandlerUsability::updateHandlerUsability(db::OutboundHandler row,
                                                                                         Store store) {
    const std::int64_t id = row.id;
    if (const auto running = m_inFlight.find(id); running != m_inFlight.end()) {
        const std::shared_ptr<Outcome> outcome = running->second;
        co_return co_await outcome->wait();
    }
    const auto outcome = std::make_shared<Outcome>();
    // Nothing is awaited between the search and this entry, so two callers on the UI thread cannot
    // both start a recheck of the id.
    m_inFlight.emplace(id, outcome);

    const std::weak_ptr<int> alive = m_alive;
    std::optional<db::OutboundHandler> updated;
    QString failure;
    try {
        updated = co_await recheck(std::move(row), store);
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    if (alive.expired()) {
        // Callers waiting on the shared outcome still get an answer; it is held by this frame,
        // while the map is gone.
        outcome->setValue(std::nullopt);
        co_return std::nullopt;
    }
    // Freed before the outcome is set, so whoever wakes from it can start a new recheck of the id.
    m_inFlight.erase(id);
    if (!failure.isNull() && !m_pool.isClosed()) logNodeTestFailure(QStringLiteral("updateHandlerUsability error"), failure);
    outcome->setValue(updated);
    co_return updated;
}

QCoro::Task<std::optional<db::OutboundHandler>> HandlerUsability::recheck(db::OutboundHandler row, Store store) {
    const std::weak_ptr<int> alive = m_alive;
    x::api::HandlerUsableRequest request;
    *request.mutable_handler() = db::handlerConfigOfRow(row);
    const x::api::HandlerUsableResponse answer = co_await m_pool.handlerUsable(std::move(request));
    if (alive.expired()) co_return std::nullopt;
    db::HandlerChanges changes = changesOf(answer, m_clock.now().toSecsSinceEpoch());
    // changesOf sets these three for every answer, so they are read unchecked; speed is set only
    // for an unusable node.
    row.serverIp = *changes.serverIp;
    row.ping = *changes.ping;
    row.ok = *changes.ok;
    if (changes.speed) row.speed = *changes.speed;
    // A queued result may not be in the database when the row is returned; a caller that reads it
    // back flushes the writer first.
    if (store == Store::queued)
        m_results->add(row.id, changes);
    else
        co_await m_results->write(row.id, std::move(changes));
    co_return row;
}

db::HandlerChanges HandlerUsability::changesOf(const x::api::HandlerUsableResponse& answer, qint64 testedAt) {
    // A ping of 35 gives ok 2 and leaves the stored speed alone; a ping of 0 or less gives ok -2
    // and speed 0.
    const bool usable = answer.ping() > 0;
    db::HandlerChanges changes;
    changes.serverIp = QString::fromStdString(answer.ip());
    changes.pingTestTime = testedAt;
    changes.ping = answer.ping();
    changes.ok = usable ? 2 : -2;
    if (!usable) changes.speed = 0.0;
    return changes;
}

QCoro::Task<QList<HandlerUsability::Address>> HandlerUsability::recheckMany(QList<db::OutboundHandler> rows) {
    QList<Address> rechecked;
    if (rows.isEmpty()) co_return rechecked;
    const std::weak_ptr<int> alive = m_alive;
    std::shared_ptr<const core_api::ApiClient> api;
    QString failure;
    try {
        auto ready = m_pool.api().apiForThreads();
        api = co_await std::move(ready);
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    if (alive.expired()) co_return rechecked;
    if (!failure.isNull()) {
        if (!m_pool.isClosed()) logNodeTestFailure(QStringLiteral("updateHandlerUsability error"), failure);
        co_return rechecked;
    }
    // The ids are kept apart because the rows are moved into the lanes, and the counts must be
    // lowered at the end.
    std::vector<std::int64_t> ids;
    ids.reserve(static_cast<std::size_t>(rows.size()));
    for (const db::OutboundHandler& row : rows) {
        ids.push_back(row.id);
        // Runs can overlap: an id held by two of them counts 2, and isRechecking stays true until
        // the later one lets it go.
        ++m_inBatches[row.id];
    }
    {
        RecheckLanes lanes(std::move(api), m_pool.places(), std::move(rows), m_stop.get_token());
        while (!lanes.isDone()) {
            auto more = lanes.waitForResults();
            co_await std::move(more);
            if (alive.expired()) co_return rechecked;
            // The local time is dear to read, and a batch holds thousands of answers.
            const qint64 testedAt = m_clock.now().toSecsSinceEpoch();
            for (RecheckLanes::Result& result : lanes.takeResults()) {
                if (!result.answer) {
                    // Calls cancelled by the program's end are no fault of the node's.
                    if (!m_pool.isClosed())
                        logNodeTestFailure(QStringLiteral("updateHandlerUsability error"), result.error);
                    continue;
                }
                const db::HandlerChanges changes = changesOf(*result.answer, testedAt);
                // A node without an address is left out of the returned list, yet its result is
                // stored all the same.
                if (!changes.serverIp->isEmpty()) rechecked.push_back(Address{result.id, *changes.serverIp});
                m_results->add(result.id, changes);
            }
        }
    }
    for (const std::int64_t id : ids)
        if (const auto it = m_inBatches.find(id); it != m_inBatches.end() && --it->second == 0) m_inBatches.erase(it);
    co_return rechecked;
}

QCoro::Task<std::optional<std::int64_t>> HandlerUsability::onHandlerError(x::clientgrpc::HandlerError error) {
    const QString tag = QString::fromStdString(error.tag());
    engine::logInfo(tag + QStringLiteral(" handler error: ") + QString::fromStdString(error.error()));
    if (m_settings.proxySelectorMode() != settings::ProxySelectorMode::manual) co_return std::nullopt;
    bool isNumber = false;
    const std::int64_t id = tag.toLongLong(&isNumber);
    // The turn is asked for last because taking it records the time; a report about a node already
    // under recheck must not use it up. A tag such as 12-15 is no number and ends here.
    if (!isNumber || isRechecking(id) || !takeErrorRecheckTurn(id)) co_return std::nullopt;

    const std::weak_ptr<int> alive = m_alive;
    const std::optional<db::OutboundHandler> row = co_await m_repository.getHandler(id);
    if (!row || alive.expired()) co_return std::nullopt;
    const std::int64_t okBefore = row->ok;
    // The default store waits for the write, so the new ok is stored by the time the id is given
    // for the reload.
    const auto updated = co_await updateHandlerUsability(*row);
    if (updated && updated->ok != okBefore) co_return id;
    co_return std::nullopt;
}

// A core that keeps failing a node reports it many times a second; one recheck per window does.
bool HandlerUsability::takeErrorRecheckTurn(std::int64_t id) {
    const auto now = m_clock.monotonic();
    // After a turn at 100 s, a report at 129 s is refused and one at 130 s passes; a refusal does
    // not move the recorded time.
    if (const auto last = m_lastErrorRecheck.find(id);
        last != m_lastErrorRecheck.end() && now - last->second < kErrorRecheckInterval)
        return false;
    // Only expired entries are dropped, which would no longer refuse anything, so the map can
    // still grow past 256 while the others are recent.
    if (m_lastErrorRecheck.size() >= kRememberedErrorRechecks)
        std::erase_if(m_lastErrorRecheck, [&](const auto& entry) { return now - entry.second >= kErrorRecheckInterval; });
    m_lastErrorRecheck[id] = now;
    return true;
}

} // namespace nodes
