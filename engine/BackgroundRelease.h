#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// Drops what it is given on a thread of its own: handed the last reference to a large structure
// (tens of thousands of rows), it frees it there rather than on the thread that let go of it.
// What is still queued when it goes is dropped before its destructor returns. Any thread.
class BackgroundRelease {
public:
    BackgroundRelease();
    ~BackgroundRelease();
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;

    void release(std::shared_ptr<const void> item);

private:
    void loop(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::vector<std::shared_ptr<const void>> m_items;
    std::jthread m_thread;  // last: starts after everything above exists
};

} // namespace engine
