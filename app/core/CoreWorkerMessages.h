#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace core {

// Requests to the tunnel worker. Each is a copy; the sides share no other memory.
struct StartCoreRequest {
    std::int64_t id = 0;
    std::string config;  // serialised YxConfig: holds node credentials, never printed
};
struct StopCoreRequest {
    std::int64_t id = 0;
};
struct ShutdownWorker {};
// The core called onExit; generation names the start it belongs to.
struct CoreExitCall {
    std::uint64_t generation = 0;
    QString text;
};
using CoreWorkerRequest = std::variant<StartCoreRequest, StopCoreRequest, ShutdownWorker, CoreExitCall>;

// Replies of the tunnel worker.
struct CoreWorkerReady {};
struct CoreWorkerLoadFailed {
    QString error;
};
// The answer to a start or stop request: no error means it succeeded.
struct CoreWorkerResult {
    std::int64_t id = 0;
    std::optional<QString> error;
};
// The core ended by itself with this text.
struct CoreExitNotice {
    QString text;
};
using CoreWorkerReply = std::variant<CoreWorkerReady, CoreWorkerLoadFailed, CoreWorkerResult, CoreExitNotice>;

} // namespace core
