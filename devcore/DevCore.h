#pragma once

#include "Allocations.h"
#include "CertificateRegistry.h"
#include "Controls.h"
#include "Journal.h"
#include "RpcGate.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace devcore {

class ApiServer;
class CoreSession;

using ExitCallback = void (*)(char* text);

// The development core: the one object behind the exports. Methods answer error texts, empty
// for success, as the exports hand them on.
class DevCore {
public:
    // Made on first use and never destroyed: exit-time destructors must not tear down servers
    // that other threads may still be using.
    static DevCore& instance();

    DevCore();
    DevCore(const DevCore&) = delete;
    DevCore& operator=(const DevCore&) = delete;
    ~DevCore();

    Allocations& allocations() { return m_allocations; }

    // The serialised certificate and key on success.
    std::string generateTls(std::string& certificate);
    std::string startApiServer(std::string_view configBytes);
    std::string stopApiServer();
    std::string start(std::string_view configBytes, ExitCallback onExit);
    std::string stop();

    std::string configure(const std::string& json);
    // Ends the core as if it had stopped by itself and calls onExit from a new thread.
    std::string triggerExit(const std::string& text);
    std::string pushCommunicate(std::string_view bytes);
    std::string pushUserLog(std::string_view bytes);
    // Sends a seeded stream of user-log records to the running core's streams (UserLogPlan).
    std::string generateUserLog(const std::string& planJson);
    std::string journalJson() const;
    std::string stateJson() const;
    // The running core's geo digest alone (empty when none runs): cheap enough to poll.
    std::string geoDigest() const;
    // How many geo states the running core has taken in; -1 when none runs.
    std::int64_t geoChanges() const;
    void reset();

private:
    std::string pushTo(bool communicate, std::string_view bytes);
    void waitDelay(const char* name) const;
    // Calls the running core's onExit from a thread of the library's own and returns once
    // that call has.
    void exitWhileStopping(const std::string& text);

    Allocations m_allocations;
    CertificateRegistry m_certificates;
    Journal m_journal;
    Controls m_controls;
    RpcGate m_gate;

    std::mutex m_lifecycle;    // one Start, Stop, StartApiServer, self-exit or reset at a time
    mutable std::mutex m_mutex;  // the pointers below, for readers outside the lifecycle
    std::unique_ptr<ApiServer> m_apiServer;
    std::unique_ptr<CoreSession> m_session;
    ExitCallback m_onExit = nullptr;
    std::jthread m_exitThread;
    std::atomic<int> m_exitCalls{0};  // onExit calls made since the last reset
};

} // namespace devcore
