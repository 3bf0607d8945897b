#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace host {

// What has to be undone before the program goes away. A close request of the system only takes
// the system proxy back; quitting also, in TUN mode, lifts the DNS block and stops the tunnel,
// since on Linux neither goes away with the process. Failures are logged and the clean-up goes on.
class ExitCleanup {
public:
    struct Steps {
        std::function<bool()> systemProxySet;
        std::function<void()> clearSystemProxySet;
        std::function<QCoro::Task<>()> removeSystemProxy;
        // Whether a TUN run is up or on its way (the DNS block may be in place).
        std::function<bool()> tunnelRunning;
        std::function<QCoro::Task<>()> unblockDns;
        std::function<QCoro::Task<>()> stopTunnel;
    };

    // limit bounds the quit from its start, the TUN steps' waits included, so a stuck core cannot
    // hold it; what is left goes to the rest of the program's end (timeLeft).
    ExitCleanup(Steps steps, std::chrono::milliseconds limit);

    QCoro::Task<> beforeHide();
    QCoro::Task<> beforeQuit();
    // What beforeQuit has not used of the limit: all of it while no quit began, none once a step
    // had to be given up.
    std::chrono::milliseconds timeLeft() const;

private:
    QCoro::Task<> bounded(std::function<QCoro::Task<>()> step, const char* what);

    Steps m_steps;
    std::chrono::milliseconds m_limit;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
};

} // namespace host
