#include "RpcEnd.h"

#include "BoundedWait.h"

#include "AppError.h"
#include "Detach.h"
#include "Log.h"

#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace host {

namespace {

constexpr std::chrono::milliseconds kSlice{20};

QCoro::Task<bool> waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // By the clock: a busy loop's ticks come late.
    const auto until = std::chrono::steady_clock::now() + limit;
    QTimer tick;
    while (!done() && std::chrono::steady_clock::now() < until) {
        tick.start(kSlice);
        co_await tick;
    }
    co_return done();
}

// A native call that may never return: it runs on a thread of its own, and a thread still inside
// the core library when the wait gives up is left to the process's end.
QCoro::Task<bool> runNativeWithin(std::function<void()> call, std::chrono::milliseconds limit, QString name) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([call = std::move(call), finished, name] {
        try {
            call();
        } catch (const std::exception& e) {
            engine::logError(name, e);
        }
        finished->store(true);
    });
    const std::function<bool()> done = [finished] { return finished->load(); };
    const bool ended = co_await waitUntil(done, limit);
    if (ended)
        worker.join();
    else
        worker.detach();
    co_return ended;
}

// The loop ends however the run does.
QCoro::Task<> runThenLeave(RpcEnd& end, QEventLoop& loop, bool& finished) {
    try {
        co_await end.run();
    } catch (const std::exception& e) {
        engine::logError(QStringLiteral("end gRPC"), e);
    }
    finished = true;
    loop.quit();
}

} // namespace

RpcEnd::RpcEnd(Steps steps, std::chrono::milliseconds limit) : m_steps(std::move(steps)), m_limit(limit) {}

QCoro::Task<> RpcEnd::run() {
    const auto deadline = std::chrono::steady_clock::now() + m_limit;
    const auto left = [deadline] {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return std::max(rest, kSlice);
    };
    m_steps.cancelCalls();
    // Their ends come back through the event loop, where gRPC hands each call over.
    const std::function<bool()> noOpenCalls = [this] { return !m_steps.hasOpenCalls(); };
    const auto callsLimit = left();
    const bool callsEnded = co_await waitUntil(noOpenCalls, callsLimit);
    // A call gRPC still holds keeps its channel: dropping the owners' references now could leave
    // the last one to a gRPC thread, which that thread pool does not survive.
    if (callsEnded)
        m_steps.closeChannels();
    else
        engine::logError(QStringLiteral("quit: gave up waiting for the core's calls to end"));

    // Its control service is a gRPC server too.
    if (m_steps.tunnelRunning()) {
        std::function<QCoro::Task<>()> stopTunnel = m_steps.stopTunnel;
        const QString name = QStringLiteral("stop the tunnel");
        const auto tunnelLimit = left();
        const bool stopped = co_await runWithin(std::move(stopTunnel), tunnelLimit, name);
        if (!stopped) engine::logError(QStringLiteral("quit: gave up waiting to stop the tunnel"));
    }
    std::function<void()> stopApiServer = m_steps.stopApiServer;
    const QString name = QStringLiteral("stop the core's API server");
    const auto serverLimit = left();
    const bool serverStopped = co_await runNativeWithin(std::move(stopApiServer), serverLimit, name);
    if (!serverStopped) engine::logError(QStringLiteral("quit: gave up waiting to stop the core's API server"));
}

void RpcEnd::runBlocking() {
    QEventLoop loop;
    bool finished = false;
    engine::detach(runThenLeave(*this, loop, finished), QStringLiteral("end gRPC"));
    if (!finished) loop.exec();
}

} // namespace host
