/*
 * Has the config builder turn a stored SSH server into connection settings and sends those to the
 * core. Monitoring hands back a stream of responses, while restart and shutdown share act() and
 * differ only in the action they pass.
 */
#include "CoreServerOperations.h"

#include "Rows.h"
#include "ServerActionRequestBuilder.h"
#include "SshConfigBuilder.h"
#include "XApiClient.h"

namespace servers {

QCoro::Task<core_api::ServerStream<x::api::MonitorServerResponse>> CoreServerOperations::monitorServer(
    db::SshServer server) {
    x::api::MonitorServerRequest request;
    *request.mutable_sshconfig() = co_await m_configs.build(std::move(server));
    request.set_interval(kMonitorInterval);
    co_return m_api.monitorServer(std::move(request));
}

QCoro::Task<> CoreServerOperations::restartServer(db::SshServer server) {
    return act(x::api::ServerActionRequest::ACTION_RESTART, std::move(server));
}

QCoro::Task<> CoreServerOperations::shutdownServer(db::SshServer server) {
    return act(x::api::ServerActionRequest::ACTION_SHUTDOWN, std::move(server));
}

QCoro::Task<> CoreServerOperations::act(x::api::ServerActionRequest::Action action, db::SshServer server) {
    // Readiness is awaited before the build, so no settings are prepared while the core cannot yet
    // take the request.
    co_await m_api.waitUntilReady();
    x::api::ServerSshConfig config = co_await m_configs.build(std::move(server));
    x::api::ServerActionRequest request = core_api::serverActionRequest(action, std::move(config));
    co_await m_api.serverAction(std::move(request));
}

} // namespace servers
