#include "BackgroundRelease.h"

#include <utility>

namespace engine {

BackgroundRelease::BackgroundRelease() : m_thread([this](std::stop_token stop) { loop(std::move(stop)); }) {}

BackgroundRelease::~BackgroundRelease() {
    m_thread.request_stop();
    m_thread.join();
}

void BackgroundRelease::release(std::shared_ptr<const void> item) {
    if (!item) return;
    {
        const std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(item));
    }
    m_wake.notify_one();
}

void BackgroundRelease::loop(std::stop_token stop) {
    for (;;) {
        std::vector<std::shared_ptr<const void>> items;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, stop, [this] { return !m_items.empty(); });
            items.swap(m_items);
        }
        // Outside the lock: the freeing is what this thread is for.
        items.clear();
        if (stop.stop_requested()) {
            const std::lock_guard lock(m_mutex);
            if (m_items.empty()) return;
        }
    }
}

} // namespace engine
