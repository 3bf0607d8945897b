/*
 * A first-in, first-out queue behind one mutex; pop sleeps until push has added a request.
 */
#include "CoreWorkerQueue.h"

namespace core {

void CoreWorkerQueue::push(CoreWorkerRequest request) {
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    m_ready.notify_one();
}

CoreWorkerRequest CoreWorkerQueue::pop() {
    std::unique_lock lock(m_mutex);
    // The predicate also catches requests pushed before the wait began.
    m_ready.wait(lock, [this] { return !m_requests.empty(); });
    CoreWorkerRequest request = std::move(m_requests.front());
    m_requests.pop_front();
    return request;
}

} // namespace core
