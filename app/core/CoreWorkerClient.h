#pragma once

#include "CoreWorkerMessages.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace engine {
template <typename T>
class SharedPromise;
}

namespace x {
class YxConfig;
}

namespace core {

class CoreLibraryLoader;
class CoreWorker;

// The UI side of one tunnel worker: numbered start and stop requests, their answers, and the
// notice when the core ends by itself. UI thread only.
class CoreWorkerClient {
    struct Key {
        explicit Key() = default;
    };

public:
    using ExitHandler = std::function<void(const QString& text)>;

    // Starts a worker and waits until it has loaded the core library; fails with the load
    // error (or when no thread can be started) and then leaves no worker behind.
    static QCoro::Task<std::unique_ptr<CoreWorkerClient>> spawn(
        std::shared_ptr<const CoreLibraryLoader> loader, ExitHandler exitHandler);

    ~CoreWorkerClient();
    CoreWorkerClient(const CoreWorkerClient&) = delete;
    CoreWorkerClient& operator=(const CoreWorkerClient&) = delete;

    // Completes when the worker answers; fails with the core's text, with "Closed" after
    // shutdown, or with the closed-worker error when shutdown comes first.
    QCoro::Task<> sendConfig(const x::YxConfig& config);
    QCoro::Task<> stop();

    // Ends the worker; requests still waiting fail. Does nothing the second time.
    void shutdown();

    bool isClosed() const { return m_closed; }
    bool hasPendingRequests() const { return !m_pending.empty(); }

    struct Mailbox;
    CoreWorkerClient(Key, std::shared_ptr<Mailbox> mailbox, std::unique_ptr<CoreWorker> worker,
                     ExitHandler exitHandler);

private:
    using Completion = std::shared_ptr<engine::SharedPromise<void>>;

    // request's id is assigned here.
    QCoro::Task<> send(CoreWorkerRequest request);
    void onResult(const CoreWorkerResult& result);
    void onExitNotice(const QString& text);

    std::shared_ptr<Mailbox> m_mailbox;
    std::unique_ptr<CoreWorker> m_worker;
    ExitHandler m_exitHandler;
    bool m_closed = false;
    std::map<std::int64_t, Completion> m_pending;
    std::int64_t m_nextId = 0;
};

inline constexpr const char* kWorkerClosedError = "Closed";
inline constexpr const char* kWorkerShutDownError = "the core worker was shut down";

} // namespace core
