/*
 * Declares the implementation of the server operations that delegates to the core's API client,
 * with SSH settings supplied by a separate builder.
 */
#pragma once

#include "ServerOperations.h"

namespace core {
class XApiClient;
}

namespace servers {

class SshConfigBuilder;

// The server operations over the core's API client.
class CoreServerOperations final : public ServerOperations {
public:
    static constexpr int kMonitorInterval = 5;

    CoreServerOperations(core::XApiClient& api, SshConfigBuilder& configs) : m_api(api), m_configs(configs) {}

    QCoro::Task<core_api::ServerStream<x::api::MonitorServerResponse>> monitorServer(db::SshServer server) override;
    QCoro::Task<> restartServer(db::SshServer server) override;
    QCoro::Task<> shutdownServer(db::SshServer server) override;

private:
    QCoro::Task<> act(x::api::ServerActionRequest::Action action, db::SshServer server);

    // Both are held by reference and used after suspension points, so they must outlive this
    // object and its running tasks.
    core::XApiClient& m_api;
    SshConfigBuilder& m_configs;
};

} // namespace servers
