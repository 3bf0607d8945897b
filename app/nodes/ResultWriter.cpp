/*
 * Queues changes by node id and hands each batch to the repository in one call. add fills the open
 * batch and starts a timer if none runs; the timer's end, flush or the destructor calls sendBatch,
 * which empties the queue before it waits, so new changes form the next batch. Each batch has its
 * own promise, on which write and flush wait. The coroutines hold the shared State rather than the
 * writer, but the repository and the clock are plain references and must outlive every send.
 */
#include "ResultWriter.h"

#include "NodeTestLog.h"

#include "AppError.h"
#include "Clock.h"
#include "Detach.h"
#include "OutboundRepository.h"
#include "SharedPromise.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace nodes {

namespace {
using ResultBatch = std::vector<std::pair<std::int64_t, db::HandlerChanges>>;
using BatchStored = engine::SharedPromise<void>;
} // namespace

struct ResultWriter::State {
    db::OutboundRepository& repository;
    engine::Clock& clock;
    bool closed = false;
    bool timerRunning = false;
    ResultBatch batch;
    std::unordered_map<std::int64_t, std::size_t> positions;  // index in batch by id
    std::shared_ptr<BatchStored> batchStored;                 // made when someone waits
    std::shared_ptr<BatchStored> lastSent;                    // until it is stored
    std::map<std::uint64_t, FailureListener> listeners;
    std::uint64_t nextListener = 0;

    State(db::OutboundRepository& r, engine::Clock& c) : repository(r), clock(c) {}

    std::shared_ptr<BatchStored> storedPromise() {
        if (!batchStored) batchStored = std::make_shared<BatchStored>();
        return batchStored;
    }
};

namespace {

template <typename T>
void takeIfSet(std::optional<T>& into, const std::optional<T>& from) {
    if (from) into = from;
}

// The later changes win, field by field, as if both had been written in turn.
void merge(db::HandlerChanges& into, const db::HandlerChanges& from) {
    takeIfSet(into.countryCode, from.countryCode);
    takeIfSet(into.ok, from.ok);
    takeIfSet(into.ping, from.ping);
    takeIfSet(into.pingTestTime, from.pingTestTime);
    takeIfSet(into.selected, from.selected);
    takeIfSet(into.serverIp, from.serverIp);
    takeIfSet(into.speed, from.speed);
    takeIfSet(into.speedTestTime, from.speedTestTime);
}

} // namespace

QCoro::Task<> ResultWriter::flushLater(std::shared_ptr<State> state) {
    co_await state->clock.sleep(kBatchInterval);
    // Cleared before the send, so a change added while the write is on its way starts a timer of
    // its own.
    state->timerRunning = false;
    // flush may have emptied the queue meanwhile. It leaves the timer running: after a flush at 50
    // ms, a change added at 60 ms goes out at 100 ms, having waited only 40.
    if (state->closed || state->batch.empty()) co_return;
    co_await sendBatch(state);
}

QCoro::Task<> ResultWriter::sendBatch(std::shared_ptr<State> state) {
    ResultBatch batch = std::move(state->batch);
    // The moved-from vector has no promised content, and positions holds indexes into it, so both
    // start afresh together.
    state->batch.clear();
    state->positions.clear();
    // This is the promise that callers of write already wait on, or a new one. Resetting
    // batchStored gives later callers the next batch's promise.
    const auto stored = state->storedPromise();
    state->batchStored.reset();
    state->lastSent = stored;
    // Copied out because the batch itself is moved into the repository call, while the failure
    // listeners need its ids afterwards.
    std::vector<std::int64_t> ids;
    ids.reserve(batch.size());
    for (const auto& entry : batch) ids.push_back(entry.first);

    std::optional<engine::AppError> failure;
    try {
        auto write = state->repository.updateHandlers(std::move(batch));
        co_await std::move(write);
    } catch (const std::exception& e) {
        failure = engine::AppError(engine::errorText(e));
    }
    // A later batch may have taken lastSent during the wait; then it must stay for flush to find.
    if (state->lastSent == stored) state->lastSent.reset();
    if (!failure) {
        stored->setValue();
        co_return;
    }
    logNodeTestFailure(QStringLiteral("write node results error"), failure->text());
    auto listeners = state->listeners;  // a listener may unsubscribe
    for (const auto& [key, listener] : listeners) listener(ids);
    stored->setError(*failure);
}

ResultWriter::ResultWriter(db::OutboundRepository& repository, engine::Clock& clock)
    : m_state(std::make_shared<State>(repository, clock)) {}

ResultWriter::~ResultWriter() {
    m_state->closed = true;
    if (!m_state->batch.empty()) engine::detach(sendBatch(m_state), QStringLiteral("write node results"));
}

void ResultWriter::add(std::int64_t id, const db::HandlerChanges& changes) {
    State& state = *m_state;
    // With 7 and 9 queued at positions 0 and 1, another change for 7 merges into entry 0 and keeps
    // its place.
    if (const auto it = state.positions.find(id); it != state.positions.end()) {
        merge(state.batch[it->second].second, changes);
    } else {
        state.positions.emplace(id, state.batch.size());
        state.batch.emplace_back(id, changes);
    }
    if (state.timerRunning) return;
    state.timerRunning = true;
    engine::detach(flushLater(m_state), QStringLiteral("write node results"));
}

QCoro::Task<> ResultWriter::write(std::int64_t id, db::HandlerChanges changes) {
    add(id, changes);
    // Taken straight after add, with no wait between, so it belongs to the batch that holds this
    // change.
    const auto stored = m_state->storedPromise();
    co_await stored->wait();
}

QCoro::Task<> ResultWriter::flush() {
    const auto state = m_state;
    // With an empty queue, flush waits for the batch last sent, or returns at once if none is on
    // its way.
    std::shared_ptr<BatchStored> awaited = state->lastSent;
    if (!state->batch.empty()) {
        awaited = state->storedPromise();
        co_await sendBatch(state);
    }
    // sendBatch keeps a failure in the promise, so this wait is what throws it to the caller.
    if (awaited) co_await awaited->wait();
}

engine::Subscription ResultWriter::onFailure(FailureListener listener) {
    const std::uint64_t key = ++m_state->nextListener;
    m_state->listeners.emplace(key, std::move(listener));
    // The subscription may outlive the writer; ending it then does nothing.
    std::weak_ptr<State> weak = m_state;
    return engine::Subscription([weak, key] {
        if (const auto state = weak.lock()) state->listeners.erase(key);
    });
}

std::size_t ResultWriter::queued() const { return m_state->batch.size(); }

} // namespace nodes
