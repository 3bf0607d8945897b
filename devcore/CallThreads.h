#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace devcore {

// Threads for the calls that gRPC's callback threads must not wait on: one job each. Those
// that ended are joined when the next one starts, and the rest at destruction, which is
// therefore only after the server that starts them has stopped.
class CallThreads {
public:
    CallThreads() = default;
    CallThreads(const CallThreads&) = delete;
    CallThreads& operator=(const CallThreads&) = delete;
    ~CallThreads();

    void start(std::function<void()> job);

private:
    struct Running {
        std::thread thread;
        bool ended = false;
    };

    std::mutex m_mutex;
    std::list<Running> m_running;
};

} // namespace devcore
