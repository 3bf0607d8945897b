#pragma once

#include "CoreWorkerMessages.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace core {

// The worker's request channel: any thread pushes, the worker pops one request at a time.
// push never blocks for long, so the core may call it from inside Start or Stop.
class CoreWorkerQueue {
public:
    void push(CoreWorkerRequest request);
    CoreWorkerRequest pop();

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<CoreWorkerRequest> m_requests;
};

} // namespace core
