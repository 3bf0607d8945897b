#pragma once

#include "CoreWorkerMessages.h"

#include <functional>
#include <memory>
#include <thread>

namespace core {

class CoreLibraryLoader;
class CoreWorkerQueue;

// The worker thread's name, as tools show it.
inline constexpr const char* kCoreWorkerThreadName = "core worker";

// Called on the worker thread with each reply; must hand it on without blocking.
using CoreWorkerReplySink = std::function<void(CoreWorkerReply)>;

// The thread that alone calls the core library's Start and Stop. It loads the library first and
// replies CoreWorkerReady, or CoreWorkerLoadFailed and ends; then it handles one request at a
// time and answers every start and stop request, whatever happens in it.
class CoreWorker {
public:
    // Throws std::system_error when the thread cannot be started.
    CoreWorker(std::shared_ptr<const CoreLibraryLoader> loader, CoreWorkerReplySink replies);
    // Ends the thread and waits for it: a Start or Stop already running is waited for.
    ~CoreWorker();
    CoreWorker(const CoreWorker&) = delete;
    CoreWorker& operator=(const CoreWorker&) = delete;

    // From any thread.
    void post(CoreWorkerRequest request);

private:
    std::shared_ptr<CoreWorkerQueue> m_queue;
    std::jthread m_thread;
};

} // namespace core
