/*
 * Provides the ports, TLS channels, call contexts and configuration that the tests share, and a
 * fixture that starts servers with them. A start function stores the certificate and ports it used
 * in members, and the matching stub function reads them back, so the start has to come first. The
 * library object is shared between tests, which is why it is reset before and after each one.
 */
#include "CoreFixture.h"

#include "TcpListener.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

namespace devcore::tests {

std::vector<std::uint16_t> freePorts(int count) {
    std::vector<std::unique_ptr<TcpListener>> held;  // all open at once: the ports differ
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < count; ++i) {
        // Port 0 lets the system choose, and the number is read back from the bound socket. The
        // listeners close when the function returns, so another process may take a port before the
        // caller binds it.
        held.push_back(std::make_unique<TcpListener>("127.0.0.1", 0));
        ports.push_back(static_cast<std::uint16_t>(held.back()->port()));
    }
    return ports;
}

std::shared_ptr<grpc::Channel> tlsChannel(std::uint16_t port, const std::string& chainPem,
                                          const std::string& keyPem, const std::string& trustPem) {
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = trustPem;
    options.pem_cert_chain = chainPem;
    options.pem_private_key = keyPem;
    grpc::ChannelArguments arguments;
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);  // no connection shared between tests
    // Creating a channel does not wait for a connection. A wrong certificate or a closed port
    // shows up as a failed status on the first call.
    return grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port),
                                     grpc::SslCredentials(options), arguments);
}

std::unique_ptr<grpc::ClientContext> callContext(std::chrono::milliseconds deadline) {
    auto context = std::make_unique<grpc::ClientContext>();
    // The deadline is a fixed point in time counted from here, so for a stream it covers its whole
    // life and not a single read.
    context->set_deadline(std::chrono::system_clock::now() + deadline);
    return context;
}

x::YxConfig sysProxyConfig(const std::string& certificatePem, std::uint16_t grpcPort,
                           std::uint16_t httpPort, std::uint16_t socksPort) {
    x::YxConfig config;
    auto* socks = config.mutable_inboundmanager()->add_handlers();
    socks->set_tag("socks");
    socks->set_address("127.0.0.1");
    socks->set_port(socksPort);
    auto* http = config.mutable_inboundmanager()->add_handlers();
    http->set_tag("http");
    http->set_address("127.0.0.1");
    http->set_port(httpPort);
    // These repeat the ports of the two inbounds above and must stay equal to them, or the system
    // proxy would point where nothing listens.
    auto* proxy = config.mutable_sysproxy();
    proxy->set_httpproxyaddress("127.0.0.1");
    proxy->set_httpproxyport(httpPort);
    proxy->set_socksproxyaddress("127.0.0.1");
    proxy->set_socksproxyport(socksPort);
    auto* grpc = config.mutable_grpc();
    grpc->set_address("127.0.0.1");
    grpc->set_port(grpcPort);
    grpc->set_clientcert(certificatePem);
    config.set_defaultnicmonitor(true);
    config.mutable_subscription()->set_interval(300);
    config.mutable_subscription()->set_periodicupdate(true);
    return config;
}

void CoreFixture::SetUp() {
    m_core.reset();
}

void CoreFixture::TearDown() {
    m_core.reset();
    // Counted after the reset, so a leak is reported by the test that caused it.
    EXPECT_EQ(m_core.outstanding(), 0) << "texts or buffers were not given back";
}

namespace {
// A free port can be taken by a parallel test before the server binds it: try fresh ones.
constexpr int kBindAttempts = 5;

// Start errors arrive as text, so the kind is found by searching it. An empty string, meaning
// success, does not match and ends the retry loops.
bool addressInUse(const std::string& error) { return error.find("address in use") != std::string::npos; }
} // namespace

void CoreFixture::startApiServer(const std::string& dbPath) {
    m_apiCertificate = m_core.generateTls();
    std::string error;
    // Only a taken port is worth another attempt; success or a different error leaves the loop at
    // once. After five taken ports the last error remains and fails the ASSERT, which returns from
    // this function but not from the calling test.
    for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
        m_apiPort = freePorts(1).front();
        error = m_core.startApiServer(m_apiPort, m_apiCertificate.certificate(), dbPath);
        if (!addressInUse(error)) break;
    }
    ASSERT_EQ(error, "");
}

std::unique_ptr<x::api::Api::Stub> CoreFixture::apiStub() {
    // One certificate serves as both the client's identity and its only trusted root, so the
    // server has to present that same certificate.
    return x::api::Api::NewStub(tlsChannel(m_apiPort, m_apiCertificate.certificate(),
                                           m_apiCertificate.key(), m_apiCertificate.certificate()));
}

void CoreFixture::startCore() {
    m_coreCertificate = m_core.generateTls();
    std::string error;
    for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
        const auto ports = freePorts(3);
        m_ports = CorePorts{ports[0], ports[1], ports[2]};
        // The configuration embeds the ports, so it is rebuilt on each attempt, while the
        // certificate is kept.
        error = m_core.start(sysProxyConfig(m_coreCertificate.certificate(), m_ports.grpc, m_ports.http, m_ports.socks));
        if (!addressInUse(error)) break;
    }
    ASSERT_EQ(error, "");
}

std::unique_ptr<x::clientgrpc::ClientService::Stub> CoreFixture::controlStub() {
    return x::clientgrpc::ClientService::NewStub(
        tlsChannel(m_ports.grpc, m_coreCertificate.certificate(), m_coreCertificate.key(),
                   m_coreCertificate.certificate()));
}

} // namespace devcore::tests
