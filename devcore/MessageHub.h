#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace devcore {

// Hands pushed messages (serialised) to every open stream of one kind. Closing it ends them all.
class MessageHub {
public:
    class Subscription;

    std::unique_ptr<Subscription> subscribe();
    // Answers how many open streams received the message.
    int publish(const std::string& bytes);
    int openStreams() const;
    void close();

private:
    struct Queue {
        std::deque<std::string> messages;
    };
    void unsubscribe(const std::shared_ptr<Queue>& queue);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<std::shared_ptr<Queue>> m_queues;
    bool m_closed = false;
};

// One open stream's end of the hub.
class MessageHub::Subscription {
public:
    Subscription(MessageHub& hub, std::shared_ptr<Queue> queue);
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    // The next message within the wait; nothing when none came. closed() then tells why.
    std::optional<std::string> next(std::chrono::milliseconds wait);
    bool closed() const;

private:
    MessageHub& m_hub;
    std::shared_ptr<Queue> m_queue;
};

} // namespace devcore
