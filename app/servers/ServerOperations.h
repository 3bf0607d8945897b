#pragma once

#include "ServerStream.h"

#include "x/api/api.pb.h"

#include <QCoroTask>

namespace db {
struct SshServer;
}

namespace servers {

// What the server views ask the core to do with one server. Each call assembles the server's
// SSH settings first, so a missing secret fails the call like an unreachable server.
class ServerOperations {
public:
    virtual ~ServerOperations() = default;
    // The stream of live samples, opened without waiting for the API client's readiness.
    virtual QCoro::Task<core_api::ServerStream<x::api::MonitorServerResponse>> monitorServer(db::SshServer server) = 0;
    virtual QCoro::Task<> restartServer(db::SshServer server) = 0;
    virtual QCoro::Task<> shutdownServer(db::SshServer server) = 0;
};

} // namespace servers
