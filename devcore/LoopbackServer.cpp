#include "LoopbackServer.h"

#include "AsyncServing.h"

#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>

#include <stdexcept>
#include <utility>

namespace devcore {

LoopbackServer::LoopbackServer(const std::string& address, const TlsPair& identity,
                               const std::string& clientCertificatePem, grpc::Service& service,
                               std::vector<AsyncServing*> async)
    : m_async(std::move(async)) {
    grpc::SslServerCredentialsOptions options(
        GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY);
    options.pem_root_certs = clientCertificatePem;
    options.pem_key_cert_pairs.push_back({identity.keyPem, identity.certificatePem});

    grpc::ServerBuilder builder;
    int port = 0;
    builder.AddListeningPort(address, grpc::SslServerCredentials(options), &port);
    // Without this a second server could share a port that is already served.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    // As the client allows: a fallback download or an import can carry tens of thousands of nodes.
    builder.SetMaxReceiveMessageSize(64 * 1024 * 1024);
    builder.RegisterService(&service);
    for (AsyncServing* calls : m_async) calls->prepare(builder);
    m_server = builder.BuildAndStart();
    if (!m_server || port == 0) {
        if (m_server) m_server->Shutdown();
        for (AsyncServing* calls : m_async) calls->stop();
        throw std::runtime_error("listen " + address + ": address in use");
    }
    m_port = static_cast<std::uint16_t>(port);
    for (AsyncServing* calls : m_async) calls->start();
}

LoopbackServer::~LoopbackServer() {
    shutdown();
}

void LoopbackServer::shutdown(std::chrono::milliseconds grace) {
    if (!m_server) return;
    m_server->Shutdown(std::chrono::system_clock::now() + grace);
    m_server->Wait();
    // Its queue is shut down and drained after the server's shutdown and before the server goes.
    for (AsyncServing* calls : m_async) calls->stop();
    m_server.reset();
}

} // namespace devcore
