#include "UsabilityPool.h"

#include "AppError.h"
#include "SharedPromise.h"
#include "XApiClient.h"

#include <algorithm>
#include <deque>

namespace nodes {

struct UsabilityPool::State {
    core::XApiClient* api = nullptr;  // null once the pool is gone
    std::size_t size = 0;
    std::size_t inFlight = 0;
    std::deque<std::shared_ptr<engine::SharedPromise<void>>> waiters;

    // A place that is freed goes straight to the first waiter, so nobody overtakes the queue.
    void release() {
        if (!waiters.empty()) {
            const auto next = std::move(waiters.front());
            waiters.pop_front();
            next->setValue();
            return;
        }
        --inFlight;
    }
};

// Holds a place of the pool for the life of one call.
class UsabilityPool::Place {
public:
    explicit Place(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    ~Place() { m_state->release(); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

private:
    std::shared_ptr<State> m_state;
};

UsabilityPool::UsabilityPool(core::XApiClient& api, std::size_t size) : m_state(std::make_shared<State>()) {
    m_state->api = &api;
    m_state->size = std::max<std::size_t>(size, 1);
}

UsabilityPool::~UsabilityPool() {
    m_state->api = nullptr;
    auto waiters = std::move(m_state->waiters);
    m_state->waiters.clear();
    for (const auto& waiter : waiters) waiter->setError(engine::AppError(QStringLiteral("the node test pool was closed")));
}

std::size_t UsabilityPool::size() const { return m_state->size; }
std::size_t UsabilityPool::inFlight() const { return m_state->inFlight; }
std::size_t UsabilityPool::waiting() const { return m_state->waiters.size(); }

QCoro::Task<x::api::HandlerUsableResponse> UsabilityPool::handlerUsable(x::api::HandlerUsableRequest request) {
    const std::shared_ptr<State> state = m_state;
    if (state->inFlight < state->size && state->waiters.empty()) {
        ++state->inFlight;
    } else {
        auto turn = std::make_shared<engine::SharedPromise<void>>();
        state->waiters.push_back(turn);
        auto awaiter = turn->wait();
        turn.reset();  // the queue alone keeps it, so a closing pool can fail it
        co_await awaiter;
    }
    // From here the place is ours, whether the call is made or not.
    const Place place(state);
    if (!state->api) throw engine::AppError(QStringLiteral("the node test pool was closed"));
    co_return co_await state->api->handlerUsable(std::move(request));
}

} // namespace nodes
