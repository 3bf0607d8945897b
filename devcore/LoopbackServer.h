#pragma once

#include "CertificateFactory.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace grpc {
class Server;
class Service;
}

namespace devcore {

class AsyncServing;

// A gRPC server on a 127.0.0.1 address with mutual TLS: it presents identity and accepts only
// clients whose certificate the given client certificate is, or has issued.
class LoopbackServer {
public:
    // Throws std::runtime_error "listen <address>: address in use" when the port is taken.
    // async serve the service's asynchronous methods for as long as the server runs.
    LoopbackServer(const std::string& address, const TlsPair& identity,
                   const std::string& clientCertificatePem, grpc::Service& service,
                   std::vector<AsyncServing*> async = {});
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer();

    // Refuses new calls, gives running ones the grace time, then cancels them. Idempotent.
    void shutdown(std::chrono::milliseconds grace = std::chrono::seconds(1));
    std::uint16_t port() const { return m_port; }

private:
    std::vector<AsyncServing*> m_async;
    std::unique_ptr<grpc::Server> m_server;
    std::uint16_t m_port = 0;
};

} // namespace devcore
