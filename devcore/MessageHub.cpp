/*
 * Gives each subscription its own queue and copies every published message into all of them, so a
 * slow stream delays no other. One mutex and one condition variable serve the whole hub. A
 * subscription refers back to the hub and leaves it in its destructor, so the hub must outlive it.
 */
#include "MessageHub.h"

#include <algorithm>

namespace devcore {

std::unique_ptr<MessageHub::Subscription> MessageHub::subscribe() {
    auto queue = std::make_shared<Queue>();
    {
        std::lock_guard lock(m_mutex);
        // After close the queue is not registered: next() then returns nothing at once and
        // closed() is true.
        if (!m_closed) m_queues.push_back(queue);
    }
    return std::make_unique<Subscription>(*this, std::move(queue));
}

int MessageHub::publish(const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    if (m_closed) return 0;
    for (const auto& queue : m_queues) queue->messages.push_back(bytes);
    // All streams wait on the same condition, so each must wake to check its own queue.
    m_changed.notify_all();
    return static_cast<int>(m_queues.size());
}

int MessageHub::openStreams() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queues.size());
}

void MessageHub::close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // The queues stay filled, so streams can still drain what was published before the close.
    m_changed.notify_all();
}

void MessageHub::unsubscribe(const std::shared_ptr<Queue>& queue) {
    std::lock_guard lock(m_mutex);
    m_queues.remove(queue);
}

MessageHub::Subscription::Subscription(MessageHub& hub, std::shared_ptr<Queue> queue)
    : m_hub(hub), m_queue(std::move(queue)) {}

MessageHub::Subscription::~Subscription() {
    m_hub.unsubscribe(m_queue);
}

std::optional<std::string> MessageHub::Subscription::next(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_hub.m_mutex);
    // The predicate is checked before waiting, so a queued message or a closed hub returns without
    // delay, and a spurious wake-up goes back to waiting.
    m_hub.m_changed.wait_for(lock, wait,
                             [&] { return m_hub.m_closed || !m_queue->messages.empty(); });
    if (m_queue->messages.empty()) return std::nullopt;
    std::string message = std::move(m_queue->messages.front());
    m_queue->messages.pop_front();
    return message;
}

bool MessageHub::Subscription::closed() const {
    std::lock_guard lock(m_hub.m_mutex);
    // Stays false while messages are left, so a loop that ends on it loses none.
    return m_hub.m_closed && m_queue->messages.empty();
}

} // namespace devcore
