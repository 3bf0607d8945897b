#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace host {

// The orderly end of the program's gRPC, before the services go: the clients' calls and streams
// are cancelled and gRPC lets go of them, the channels are dropped on the UI thread, then the
// tunnel and the core's API server stop. The limit bounds the whole end: each wait gets what is
// left of it (a step still gets its start), so a hung core never holds the exit; what did not
// end in time is left to the process's end.
class RpcEnd {
public:
    struct Steps {
        std::function<void()> cancelCalls;
        std::function<bool()> hasOpenCalls;
        std::function<void()> closeChannels;
        std::function<bool()> tunnelRunning;
        std::function<QCoro::Task<>()> stopTunnel;
        // A native call that may block; run on a thread of its own.
        std::function<void()> stopApiServer;
    };

    RpcEnd(Steps steps, std::chrono::milliseconds limit);

    QCoro::Task<> run();
    // run() in a nested event loop, for the end of main once the loop has ended.
    void runBlocking();

private:
    Steps m_steps;
    std::chrono::milliseconds m_limit;
};

} // namespace host
