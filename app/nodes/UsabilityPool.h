#pragma once

#include "x/api/api.pb.h"

#include <QCoroTask>

#include <cstddef>
#include <memory>

namespace core {
class XApiClient;
}

namespace nodes {

// Every HandlerUsable call of the application goes through one pool, so a test of 20,000 nodes
// keeps at most `size` calls in flight. A call is made only when it leaves the queue, so its
// deadline (set where the call is made) starts then. Callers leave the queue in the order they
// came. UI thread only.
class UsabilityPool {
public:
    static constexpr std::size_t kDefaultSize = 16;

    explicit UsabilityPool(core::XApiClient& api, std::size_t size = kDefaultSize);
    // Callers still queued fail; calls in flight end as they would.
    ~UsabilityPool();
    UsabilityPool(const UsabilityPool&) = delete;
    UsabilityPool& operator=(const UsabilityPool&) = delete;

    // Waits for a free place, then calls; the call's error reaches the caller.
    QCoro::Task<x::api::HandlerUsableResponse> handlerUsable(x::api::HandlerUsableRequest request);

    std::size_t size() const;
    std::size_t inFlight() const;
    std::size_t waiting() const;

private:
    struct State;
    class Place;
    // Shared with the calls, which may end after the pool.
    std::shared_ptr<State> m_state;
};

} // namespace nodes
