#pragma once

#include "DevcoreLibrary.h"

#include "x/api/api.grpc.pb.h"
#include "x/clientgrpc/clientgrpc.grpc.pb.h"
#include "x/config.pb.h"

#include <gtest/gtest.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devcore::tests {

// Ports that were free a moment ago, distinct from each other.
std::vector<std::uint16_t> freePorts(int count);

// A mutual-TLS channel to 127.0.0.1:port presenting chain/key and trusting only trustPem.
std::shared_ptr<grpc::Channel> tlsChannel(std::uint16_t port, const std::string& chainPem,
                                          const std::string& keyPem, const std::string& trustPem);

// A client context with a deadline, so a broken server fails the test instead of hanging it;
// the default is a guard that the sanitizer build meets on a busy machine.
std::unique_ptr<grpc::ClientContext> callContext(
    std::chrono::milliseconds deadline = std::chrono::seconds(60));

// A system-proxy configuration as the client builds it: socks and http inbounds on 127.0.0.1
// and the control listener, pinned to certificate.
x::YxConfig sysProxyConfig(const std::string& certificatePem, std::uint16_t grpcPort,
                           std::uint16_t httpPort, std::uint16_t socksPort);

// Every test starts from a reset library and must leave no text or buffer unfreed.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Generates a certificate and starts the API server with it on a free port.
    // dbPath: the database file UpdateSubscription writes to.
    void startApiServer(const std::string& dbPath = {});
    std::unique_ptr<x::api::Api::Stub> apiStub();
    // Starts a system-proxy core with a fresh certificate; the ports are kept in m_ports.
    void startCore();
    std::unique_ptr<x::clientgrpc::ClientService::Stub> controlStub();

    CoreLibrary& m_core = CoreLibrary::get();
    x::tls::Certificate m_apiCertificate;
    std::uint16_t m_apiPort = 0;
    x::tls::Certificate m_coreCertificate;
    struct CorePorts {
        std::uint16_t grpc = 0, http = 0, socks = 0;
    } m_ports;
};

} // namespace devcore::tests
