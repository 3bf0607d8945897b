#include "CoreWorker.h"

#include "AppError.h"
#include "CoreExitTrampoline.h"
#include "CoreLibrary.h"
#include "CoreWorkerBindings.h"
#include "CoreWorkerQueue.h"
#include "Log.h"
#include "NativeText.h"

#include <QDir>

#include <pthread.h>

namespace core {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// Everything the worker thread owns; lives on that thread only.
class WorkerLoop {
public:
    WorkerLoop(std::shared_ptr<CoreLibrary> library, std::weak_ptr<CoreWorkerQueue> queue,
               CoreWorkerReplySink& replies)
        : m_bindings(std::move(library)), m_queue(std::move(queue)), m_replies(replies) {}

    // False once the worker is to end.
    bool handleWorkerRequest(CoreWorkerRequest& request) {
        return std::visit(
            Overloaded{[this](StartCoreRequest& start) {
                           answer(start.id, [&] { startCoreNative(start.config); });
                           return true;
                       },
                       [this](StopCoreRequest& stop) {
                           answer(stop.id, [&] { stopCoreNative(); });
                           return true;
                       },
                       [this](CoreExitCall& call) {
                           onExit(call);
                           return true;
                       },
                       [this](ShutdownWorker&) {
                           engine::logDebug(QStringLiteral("core worker shut down"));
                           closeExitCallback();
                           return false;
                       }},
            request);
    }

private:
    template <typename Action>
    void answer(std::int64_t id, Action action) {
        std::optional<QString> error;
        try {
            action();
        } catch (const std::exception& e) {
            error = engine::errorText(e);
        }
        m_replies(CoreWorkerResult{id, std::move(error)});
    }

    void startCoreNative(const std::string& config) {
        NativeInput input(config);
        const CoreFreeStringFn freeString = m_bindings.freeString();
        const CoreStartFn start = m_bindings.start();
        // A callback of an earlier start is replaced; its late calls are ignored.
        m_generation = CoreExitTrampoline::install(m_queue, freeString);
        char* text = start(input.data(), input.length(), CoreExitTrampoline::callback());
        throwUnlessEmpty(takeNativeText(text, freeString));
    }

    void stopCoreNative() {
        const CoreFreeStringFn freeString = m_bindings.freeString();
        const CoreStopFn stop = m_bindings.stop();
        char* text = stop();
        closeExitCallback();
        throwUnlessEmpty(takeNativeText(text, freeString));
    }

    void onExit(const CoreExitCall& call) {
        // A call queued before its start was stopped or replaced belongs to no running core.
        if (call.generation == 0 || call.generation != m_generation) return;
        engine::logDebug(QStringLiteral("onExit called"));
        closeExitCallback();
        m_replies(CoreExitNotice{call.text});
    }

    void closeExitCallback() {
        CoreExitTrampoline::close(m_generation);
        m_generation = 0;
    }

    CoreWorkerBindings m_bindings;
    std::weak_ptr<CoreWorkerQueue> m_queue;
    CoreWorkerReplySink& m_replies;
    std::uint64_t m_generation = 0;
};

void loadCoreLibrary(const std::shared_ptr<const CoreLibraryLoader>& loader,
               const std::shared_ptr<CoreWorkerQueue>& queue, CoreWorkerReplySink& replies) {
    ::pthread_setname_np(::pthread_self(), kCoreWorkerThreadName);
    engine::logDebug(QStringLiteral("current working directory: ") + QDir::currentPath());
    engine::logDebug(QStringLiteral("pathToLib: ") + loader->path());
    std::shared_ptr<CoreLibrary> library;
    try {
        library = loader->load();
    } catch (const std::exception& e) {
        replies(CoreWorkerLoadFailed{engine::errorText(e)});
        return;
    }
    WorkerLoop loop(std::move(library), queue, replies);
    replies(CoreWorkerReady{});
    for (;;) {
        CoreWorkerRequest request = queue->pop();
        if (!loop.handleWorkerRequest(request)) return;
    }
}

} // namespace

CoreWorker::CoreWorker(std::shared_ptr<const CoreLibraryLoader> loader, CoreWorkerReplySink replies)
    : m_queue(std::make_shared<CoreWorkerQueue>()),
      m_thread([loader = std::move(loader), queue = m_queue, replies = std::move(replies)]() mutable {
          loadCoreLibrary(loader, queue, replies);
      }) {}

CoreWorker::~CoreWorker() {
    m_queue->push(ShutdownWorker{});
}

void CoreWorker::post(CoreWorkerRequest request) {
    m_queue->push(std::move(request));
}

} // namespace core
