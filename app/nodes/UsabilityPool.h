#pragma once

#include "x/api/api.pb.h"

#include <QCoroTask>

#include <cstddef>
#include <deque>
#include <memory>

namespace core {
class XApiClient;
}

namespace nodes {

// Every HandlerUsable call of the application goes through one pool, so a test of 20,000 nodes
// keeps at most `size` calls in flight. A call's deadline starts when it leaves the queue.
// UI thread only.
class UsabilityPool {
public:
    static constexpr std::size_t kDefaultSize = 16;

    explicit UsabilityPool(core::XApiClient& api, std::size_t size = kDefaultSize);
    ~UsabilityPool();
    UsabilityPool(const UsabilityPool&) = delete;
    UsabilityPool& operator=(const UsabilityPool&) = delete;

    // Waits for a free place, then calls; the call's error reaches the caller.
    QCoro::Task<x::api::HandlerUsableResponse> handlerUsable(x::api::HandlerUsableRequest request);

    std::size_t size() const { return m_size; }
    std::size_t inFlight() const { return m_inFlight; }
    std::size_t waiting() const;

private:
    struct Waiter;
    QCoro::Task<> acquire();
    void release();

    core::XApiClient& m_api;
    std::size_t m_size;
    std::size_t m_inFlight = 0;
    std::deque<std::shared_ptr<Waiter>> m_waiters;
};

} // namespace nodes
