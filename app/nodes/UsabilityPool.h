#pragma once

#include "x/api/api.pb.h"

#include <QCoroTask>

#include <cstddef>
#include <memory>
#include <stop_token>

namespace core {
class XApiClient;
}

namespace nodes {

// Every HandlerUsable call of the application goes through one pool, so a test of 20,000 nodes
// keeps at most `size` calls in flight. A call is made only when it leaves the queue, so its
// deadline (set where the call is made) starts then. Callers leave the queue in the order they
// came, whether they wait on the UI thread or block on threads of their own.
class UsabilityPool {
public:
    static constexpr std::size_t kDefaultSize = 16;

    // One place of the pool, held until it goes; made by takePlace on any thread.
    class Place {
        struct State;

    public:
        // Only the pool can name the state, so only it makes places.
        explicit Place(std::shared_ptr<State> state);
        ~Place();
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

    private:
        friend class UsabilityPool;
        std::shared_ptr<State> m_state;
    };

    // The pool's places as threads take them: a handle that stays valid after the pool, whose
    // places then are closed.
    class Places {
    public:
        // Blocks until a place is free and gives it, or none when the pool closed or stop was
        // requested first.
        std::unique_ptr<Place> take(std::stop_token stop) const;
        std::size_t size() const;

    private:
        friend class UsabilityPool;
        explicit Places(std::shared_ptr<Place::State> state) : m_state(std::move(state)) {}
        std::shared_ptr<Place::State> m_state;
    };

    // Made and destroyed on the UI thread.
    explicit UsabilityPool(core::XApiClient& api, std::size_t size = kDefaultSize);
    // Closes the pool.
    ~UsabilityPool();
    UsabilityPool(const UsabilityPool&) = delete;
    UsabilityPool& operator=(const UsabilityPool&) = delete;

    // UI thread: waits for a free place, then calls; the call's error reaches the caller.
    QCoro::Task<x::api::HandlerUsableResponse> handlerUsable(x::api::HandlerUsableRequest request);
    // For threads of the caller's own.
    Places places() const { return Places(m_state); }

    // The program's end: callers still queued fail, later ones fail at once, and no call is made
    // any more; calls in flight end as they would. What fails so was cancelled, not a fault.
    void close();
    bool isClosed() const;

    core::XApiClient& api() const;
    std::size_t size() const;
    std::size_t inFlight() const;
    std::size_t waiting() const;

private:
    // Shared with the calls and places, which may end after the pool.
    std::shared_ptr<Place::State> m_state;
};

} // namespace nodes
