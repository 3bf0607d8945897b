#include "UsabilityPool.h"

#include "AppError.h"
#include "Executor.h"
#include "SharedPromise.h"
#include "XApiClient.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace nodes {

namespace {

// One caller in the queue: told once, under no lock, that the place is its own or that the
// pool closed.
struct Waiter {
    std::function<void()> grant;
    std::function<void()> close;
    std::uint64_t key = 0;
};

// What a caller blocking on its own thread waits on.
struct Blocked {
    std::mutex mutex;
    std::condition_variable_any ready;
    bool isGranted = false;
    bool isClosed = false;
};

QString closedText() { return QStringLiteral("the node test pool was closed"); }

} // namespace

struct UsabilityPool::Place::State {
    core::XApiClient* api = nullptr;  // UI thread only
    std::size_t size = 0;
    mutable std::mutex mutex;
    bool closed = false;
    std::size_t inFlight = 0;
    std::deque<Waiter> waiters;
    std::uint64_t nextKey = 0;

    // A place that is freed goes straight to the first waiter, so nobody overtakes the queue.
    void release() {
        std::function<void()> grant;
        {
            const std::lock_guard lock(mutex);
            if (waiters.empty()) {
                --inFlight;
                return;
            }
            grant = std::move(waiters.front().grant);
            waiters.pop_front();
        }
        grant();
    }
    enum class Turn { taken, queued, closed };
    // key: the queued waiter's, to forget it by.
    Turn takeOrQueue(Waiter waiter, std::uint64_t& key) {
        const std::lock_guard lock(mutex);
        if (closed) return Turn::closed;
        if (inFlight < size && waiters.empty()) {
            ++inFlight;
            return Turn::taken;
        }
        waiter.key = key = ++nextKey;
        waiters.push_back(std::move(waiter));
        return Turn::queued;
    }
    // Takes a waiter that gave up out of the queue; false when it had been granted already.
    bool forget(std::uint64_t key) {
        const std::lock_guard lock(mutex);
        const auto it = std::find_if(waiters.begin(), waiters.end(), [key](const Waiter& w) { return w.key == key; });
        if (it == waiters.end()) return false;
        waiters.erase(it);
        return true;
    }
};

UsabilityPool::Place::Place(std::shared_ptr<State> state) : m_state(std::move(state)) {}
UsabilityPool::Place::~Place() { m_state->release(); }

UsabilityPool::UsabilityPool(core::XApiClient& api, std::size_t size) : m_state(std::make_shared<Place::State>()) {
    m_state->api = &api;
    m_state->size = std::max<std::size_t>(size, 1);
}

UsabilityPool::~UsabilityPool() {
    close();
    m_state->api = nullptr;
}

void UsabilityPool::close() {
    std::deque<Waiter> waiters;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
        waiters = std::move(m_state->waiters);
        m_state->waiters.clear();
    }
    for (Waiter& waiter : waiters) waiter.close();
}

bool UsabilityPool::isClosed() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->closed;
}

core::XApiClient& UsabilityPool::api() const { return *m_state->api; }
std::size_t UsabilityPool::size() const { return m_state->size; }
std::size_t UsabilityPool::inFlight() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->inFlight;
}
std::size_t UsabilityPool::waiting() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->waiters.size();
}

QCoro::Task<x::api::HandlerUsableResponse> UsabilityPool::handlerUsable(x::api::HandlerUsableRequest request) {
    const std::shared_ptr<Place::State> state = m_state;
    auto turn = std::make_shared<engine::SharedPromise<void>>();
    Waiter waiter;
    // A place freed on another thread is handed over on this one.
    waiter.grant = [turn] { engine::postToUi([turn] { turn->setValue(); }); };
    waiter.close = [turn] { turn->setError(engine::AppError(closedText())); };
    std::uint64_t key = 0;
    const auto taken = state->takeOrQueue(std::move(waiter), key);
    if (taken == Place::State::Turn::closed) throw engine::AppError(closedText());
    if (taken == Place::State::Turn::queued) {
        auto awaiter = turn->wait();
        turn.reset();
        co_await awaiter;
    }
    // From here the place is ours, whether the call is made or not.
    const Place place(state);
    bool closed = false;
    {
        const std::lock_guard lock(state->mutex);
        closed = state->closed;  // a place granted just before the close
    }
    if (closed || !state->api) throw engine::AppError(closedText());
    co_return co_await state->api->handlerUsable(std::move(request));
}

std::size_t UsabilityPool::Places::size() const { return m_state->size; }

std::unique_ptr<UsabilityPool::Place> UsabilityPool::Places::take(std::stop_token stop) const {
    const std::shared_ptr<Place::State> state = m_state;
    const auto blocked = std::make_shared<Blocked>();
    Waiter waiter;
    waiter.grant = [blocked] {
        const std::lock_guard lock(blocked->mutex);
        blocked->isGranted = true;
        blocked->ready.notify_one();
    };
    waiter.close = [blocked] {
        const std::lock_guard lock(blocked->mutex);
        blocked->isClosed = true;
        blocked->ready.notify_one();
    };
    std::uint64_t key = 0;
    const auto taken = state->takeOrQueue(std::move(waiter), key);
    if (taken == Place::State::Turn::closed) return nullptr;
    if (taken == Place::State::Turn::taken) return std::make_unique<Place>(state);
    std::unique_lock lock(blocked->mutex);
    blocked->ready.wait(lock, stop, [&] { return blocked->isGranted || blocked->isClosed; });
    if (blocked->isGranted) return std::make_unique<Place>(state);
    if (blocked->isClosed) return nullptr;
    lock.unlock();
    // Stopped while queued. Out of the queue already, it is being granted or closed right now:
    // a place granted meanwhile goes back.
    if (state->forget(key)) return nullptr;
    lock.lock();
    blocked->ready.wait(lock, [&] { return blocked->isGranted || blocked->isClosed; });
    if (blocked->isGranted) {
        lock.unlock();
        const Place giveBack(state);
    }
    return nullptr;
}

} // namespace nodes
