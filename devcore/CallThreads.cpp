/*
 * Gives each job a thread and a list entry of its own. One mutex guards the list and the flag a
 * thread sets as its last act, and threads are joined only with that mutex released.
 */
#include "CallThreads.h"

#include <iterator>

namespace devcore {

CallThreads::~CallThreads() {
    std::list<Running> running;
    {
        std::lock_guard lock(m_mutex);
        running.swap(m_running);
    }
    for (Running& call : running)
        if (call.thread.joinable()) call.thread.join();
}

void CallThreads::start(std::function<void()> job) {
    std::list<Running> ended;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_running.begin(); it != m_running.end();) {
            const auto next = std::next(it);
            if (it->ended) ended.splice(ended.end(), m_running, it);
            it = next;
        }
    }
    // Joined outside the lock: an ending thread takes it to say so.
    for (Running& done : ended) done.thread.join();
    std::lock_guard lock(m_mutex);
    // The thread keeps a reference to this entry, which holds because list entries do not move,
    // even when spliced or swapped.
    Running& call = m_running.emplace_back();
    try {
        call.thread = std::thread([this, &call, job = std::move(job)] {
            job();
            std::lock_guard lock(m_mutex);
            call.ended = true;
        });
    } catch (...) {
        m_running.pop_back();
        throw;
    }
}

} // namespace devcore
