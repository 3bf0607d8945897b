/*
 * Tests the start, the mutual certificate check and the stop of the core's API server over real
 * TLS connections. Each test starts the server through the fixture or straight through the core,
 * makes an UpdateYxStatus call or a start attempt, and then compares the answer with the core's
 * state and journal. The journal shows whether a call got as far as the service, which a client's
 * status alone cannot prove. Starting and stopping answer an empty string on success and an error
 * text otherwise.
 */
#include "CoreFixture.h"

#include "CertificateFactory.h"
#include "StrangerClients.h"
#include "TcpListener.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <thread>

namespace devcore::tests {
namespace {

using ::testing::HasSubstr;

// Counts instead of looking for one entry, so a test can prove both that a call never ran (0) and
// that it ran just once (1).
int callsNamed(const nlohmann::json& journal, const std::string& name) {
    int count = 0;
    for (const auto& entry : journal) count += entry["name"] == name ? 1 : 0;
    return count;
}

// The one call these tests use as a probe. Its five-second deadline bounds the wait when a server
// does not answer.
grpc::Status updateStatus(x::api::Api::Stub& stub) {
    x::api::UpdateYxStatusRequest request;
    request.set_on(true);
    x::api::Receipt reply;
    return stub.UpdateYxStatus(callContext(std::chrono::seconds(5)).get(), request, &reply);
}

using ApiServerTest = CoreFixture;

TEST_F(ApiServerTest, ServesAClientWithTheGeneratedCertificate) {
    startApiServer();
    EXPECT_TRUE(updateStatus(*apiStub()).ok());
    const auto state = m_core.state();
    EXPECT_EQ(state["lastYxStatus"], true);
    EXPECT_EQ(state["apiServer"]["port"], m_apiPort);
}

// Runs the test once for each kind of stranger certificate; the parameter's make() gets the real
// pair, so a stranger can be modelled on it.
class ApiServerClients : public CoreFixture,
                         public ::testing::WithParamInterface<core_api::testing::StrangerCertificate> {};

// The real client is served beside the stranger: the refusal is the certificate's.
TEST_P(ApiServerClients, AStrangerIsRefusedAndTheRealClientServed) {
    startApiServer();
    const auto stranger = GetParam().make(pairOf(m_apiCertificate));
    // The stranger trusts the real server certificate, so the client side has no reason to break
    // off and the failure comes from the server's check of the client.
    auto stub = x::api::Api::NewStub(
        tlsChannel(m_apiPort, stranger.certificatePem, stranger.privateKeyPem, m_apiCertificate.certificate()));
    // A refused handshake leaves no connection, so the client sees UNAVAILABLE rather than a
    // status sent by the service.
    EXPECT_EQ(updateStatus(*stub).error_code(), grpc::StatusCode::UNAVAILABLE);
    EXPECT_EQ(callsNamed(m_core.journal(), "UpdateYxStatus"), 0) << "no refused call ran";

    EXPECT_TRUE(updateStatus(*apiStub()).ok());
    EXPECT_EQ(callsNamed(m_core.journal(), "UpdateYxStatus"), 1);
}

INSTANTIATE_TEST_SUITE_P(All, ApiServerClients, ::testing::ValuesIn(strangerClients()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiServerTest, AClientPinnedToAnotherCertificateRejectsTheServer) {
    startApiServer();
    // The reverse of the stranger test: the client shows the right certificate but trusts another
    // one for the server, so the handshake fails on its side.
    const TlsPair foreign = CertificateFactory::generate();
    auto stub = x::api::Api::NewStub(tlsChannel(m_apiPort, m_apiCertificate.certificate(),
                                                m_apiCertificate.key(), foreign.certificatePem));
    EXPECT_EQ(updateStatus(*stub).error_code(), grpc::StatusCode::UNAVAILABLE);
    EXPECT_EQ(callsNamed(m_core.journal(), "UpdateYxStatus"), 0);
}

// One way to make a start fail. prepare may use the core and may park listeners in the vector,
// which the test owns, so that they outlive the lambda.
struct StartFailureCase {
    const char* name;
    // Prepares the library and answers the serialised ApiServerConfig to start with.
    std::function<std::string(CoreLibrary&, std::vector<std::unique_ptr<TcpListener>>&)> prepare;
    std::string expectedPart;  // "{port}" stands for the port in use
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StartFailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Answers serialised bytes because startApiServerRaw takes them as they are; the default host is
// the one the server accepts.
std::string apiConfig(std::uint16_t port, const std::string& certificate,
                      const std::string& host = "127.0.0.1") {
    x::api::ApiServerConfig config;
    config.set_listenaddr(host + ":" + std::to_string(port));
    config.set_clientcert(certificate);
    return config.SerializeAsString();
}

class ApiServerStartFailure : public CoreFixture,
                              public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(ApiServerStartFailure, AnswersAnErrorTextAndServesNothing) {
    // Lives until the test ends, so a port taken by prepare is still taken when the start is
    // tried.
    std::vector<std::unique_ptr<TcpListener>> held;
    const std::string config = GetParam().prepare(m_core, held);
    const std::string error = m_core.startApiServerRaw(config);
    // Parsed again only to learn the listen address. The malformed case yields nothing usable
    // here, but its expected text has no placeholder.
    x::api::ApiServerConfig parsed;
    parsed.ParseFromString(config);
    std::string expected = GetParam().expectedPart;
    // The port is chosen at run time, so the expected text carries "{addr}", six characters, and
    // gets the real host and port here.
    if (const auto at = expected.find("{addr}"); at != std::string::npos)
        expected.replace(at, 6, parsed.listenaddr());
    EXPECT_THAT(error, HasSubstr(expected));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApiServerStartFailure,
    ::testing::Values(
        StartFailureCase{"not_a_message",
                         [](CoreLibrary&, auto&) { return std::string("\xff\xff\xff", 3); },
                         "invalid ApiServerConfig"},
        StartFailureCase{"unknown_certificate",
                         [](CoreLibrary&, auto&) {
                             // A well-formed certificate that this core did not generate, on a
                             // free port, so the certificate is the one thing wrong.
                             return apiConfig(freePorts(1)[0],
                                              CertificateFactory::generate().certificatePem);
                         },
                         "unknown client certificate"},
        StartFailureCase{"not_loopback",
                         [](CoreLibrary& core, auto&) {
                             return apiConfig(freePorts(1)[0], core.generateTls().certificate(),
                                              "0.0.0.0");
                         },
                         "api server address must be 127.0.0.1"},
        StartFailureCase{"port_taken",
                         [](CoreLibrary& core, auto& held) {
                             // Port 0 lets the system choose a free port, and the listener keeps
                             // it occupied.
                             held.push_back(std::make_unique<TcpListener>("127.0.0.1", 0));
                             return apiConfig(static_cast<std::uint16_t>(held.back()->port()),
                                              core.generateTls().certificate());
                         },
                         "listen {addr}: address in use"},
        StartFailureCase{"already_running",
                         [](CoreLibrary& core, auto&) {
                             // Both starts share one certificate and use free ports, which leaves
                             // the running server as the only reason for the second to fail.
                             const auto cert = core.generateTls().certificate();
                             EXPECT_EQ(core.startApiServer(freePorts(1)[0], cert), "");
                             return apiConfig(freePorts(1)[0], cert);
                         },
                         "api server already running"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiServerTest, AnInjectedFailureCountFailsThatManyStarts) {
    // With count 4, attempts one to four answer "busy" and the fifth really starts the server.
    ASSERT_EQ(m_core.configure({{"failures", {{"StartApiServer", {{"message", "busy"}, {"count", 4}}}}}}),
              "");
    const auto cert = m_core.generateTls().certificate();
    for (int attempt = 0; attempt < 4; ++attempt)
        EXPECT_EQ(m_core.startApiServer(freePorts(1)[0], cert), "busy");
    const auto port = freePorts(1)[0];
    EXPECT_EQ(m_core.startApiServer(port, cert), "");
    EXPECT_EQ(m_core.state()["apiServer"]["port"], port);
}

// The client's end of the run: the server goes, a call still open on it ends, and its port is free.
TEST_F(ApiServerTest, StopApiServerEndsTheServerItsOpenCallsAndFreesItsPort) {
    startApiServer();
    // The delay of 60 seconds outlasts the call's five-second deadline, so the call cannot succeed
    // before the server is stopped.
    ASSERT_EQ(m_core.configure({{"delaysMs", {{"UpdateYxStatus", 60000}}}}), "");
    auto stub = apiStub();
    std::optional<grpc::Status> slow;
    std::jthread caller([&] { slow = updateStatus(*stub); });
    // Without this wait the stop could come before the call reached the server, and no open call
    // would be tested. The default 0 covers the time before the name shows up in the state.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return m_core.state()["inFlight"].value("UpdateYxStatus", 0) == 1; }));

    EXPECT_EQ(m_core.stopApiServer(), "");
    // The caller thread writes slow, so it has to be joined before slow is read.
    caller.join();
    ASSERT_TRUE(slow.has_value());
    EXPECT_FALSE(slow->ok());
    EXPECT_TRUE(m_core.state()["apiServer"].is_null());
    EXPECT_EQ(callsNamed(m_core.journal(), "StopApiServer"), 1);
    // Binding the port again is the proof that it was released.
    EXPECT_NO_THROW(TcpListener("127.0.0.1", m_apiPort));
    EXPECT_EQ(m_core.stopApiServer(), "") << "none running is no failure";
}

TEST_F(ApiServerTest, ResetStopsTheServerAndFreesItsPort) {
    startApiServer();
    // The reset is given no separate stop first, so the null state and the free port are its own
    // doing.
    m_core.reset();
    EXPECT_TRUE(m_core.state()["apiServer"].is_null());
    EXPECT_NO_THROW(TcpListener("127.0.0.1", m_apiPort));
}

} // namespace
} // namespace devcore::tests
