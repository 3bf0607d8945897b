/*
 * Drives the core through start, serving, stop and self-exit by way of its exports, and judges
 * each step from outside: by the returned text, where an empty one means success, by the JSON of
 * state() and journal(), by gRPC calls, and by whether ports can be connected to or bound. Tests
 * that need a served core call startCore(), while those that need a special configuration or an
 * exit callback build it from freePorts() and sysProxyConfig(). The exit tests share one
 * process-wide record, filled on another thread, which has to be cleared before each start.
 */
#include "CoreFixture.h"

#include "AtomicFile.h"
#include "CertificateFactory.h"
#include "StrangerClients.h"
#include "TcpListener.h"
#include "TcpProbe.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace devcore::tests {
namespace {

using ::testing::HasSubstr;

bool listening(std::uint16_t port) {
    return TcpProbe::connect("127.0.0.1", port, std::chrono::milliseconds(500)).has_value();
}

// Finds out by binding for real: the listener lives only inside the try block. A runtime_error is
// read as "port taken", and an exception of another type would escape and fail the test.
bool bindable(std::uint16_t port) {
    try {
        TcpListener probe("127.0.0.1", port);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The context is a temporary, which lives to the end of the full expression and so through the
// whole blocking call.
grpc::Status notify(x::clientgrpc::ClientService::Stub& stub) {
    x::clientgrpc::HandlerChangeNotifyResponse reply;
    return stub.NotifyHandlerChange(callContext(std::chrono::seconds(5)).get(), {}, &reply);
}

// Reads the core's own journal, so it counts calls that reached the handler side, whatever status
// the client saw.
int notifyCalls() {
    int count = 0;
    for (const auto& entry : CoreLibrary::get().journal()) count += entry["name"] == "NotifyHandlerChange" ? 1 : 0;
    return count;
}

// One way to make a start fail. spoil damages a configuration that is otherwise valid, controls go
// to configure() before the start, and errorPart must occur in the answer. The cases fill the last
// three fields by position, so a new field has to go at the end or the cases change meaning.
struct BadConfigCase {
    const char* name;
    std::function<void(x::YxConfig&)> spoil;
    std::string errorPart;
    bool holdHttpPort = false;   // a program of the test's own takes the http inbound's port
    bool holdGrpcPort = false;
    nlohmann::json controls = nlohmann::json::object();
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class StartRejects : public CoreFixture, public ::testing::WithParamInterface<BadConfigCase> {};

TEST_P(StartRejects, AnswersAnErrorTextAndBindsNothing) {
    const auto certificate = m_core.generateTls();
    const auto ports = freePorts(3);
    // The order of the ports is grpc, http, socks, which the indexes below rely on: ports[0] is
    // the control service and ports[1] the http inbound.
    auto config = sysProxyConfig(certificate.certificate(), ports[0], ports[1], ports[2]);
    // Spoiled after the configuration is complete, so a case's edit is the one difference from a
    // configuration that starts.
    GetParam().spoil(config);
    ASSERT_EQ(m_core.configure(GetParam().controls), "");
    // Lives to the end of the test, so the port stays taken during the start and must be left out
    // of the check below.
    std::unique_ptr<TcpListener> held;
    if (GetParam().holdHttpPort) held = std::make_unique<TcpListener>("127.0.0.1", ports[1]);
    if (GetParam().holdGrpcPort) held = std::make_unique<TcpListener>("127.0.0.1", ports[0]);

    EXPECT_THAT(m_core.start(config), HasSubstr(GetParam().errorPart));
    EXPECT_TRUE(m_core.state()["core"].is_null());
    // A failed start has to give back whatever it had bound before it failed. With holdHttpPort, i
    // == 1 is skipped, and ports 0 and 2 must both be free again.
    for (int i = 0; i < 3; ++i) {
        const bool heldByTest = (GetParam().holdHttpPort && i == 1) || (GetParam().holdGrpcPort && i == 0);
        if (!heldByTest) {
            EXPECT_TRUE(bindable(ports[i])) << "port " << i << " was left bound";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartRejects,
    ::testing::Values(
        BadConfigCase{"grpc_not_loopback",
                      [](x::YxConfig& c) { c.mutable_grpc()->set_address("0.0.0.0"); },
                      "grpc address must be 127.0.0.1"},
        BadConfigCase{"grpc_no_port", [](x::YxConfig& c) { c.mutable_grpc()->set_port(0); },
                      "grpc port missing"},
        BadConfigCase{"grpc_unknown_certificate",
                      [](x::YxConfig& c) {
                          // Made by the test's own factory and not through m_core.generateTls(),
                          // so it is well-formed but not one the core handed out.
                          c.mutable_grpc()->set_clientcert(CertificateFactory::generate().certificatePem);
                      },
                      "unknown client certificate"},
        BadConfigCase{"tun_and_sys_proxy",
                      [](x::YxConfig& c) { c.mutable_tun()->mutable_device()->set_name("xtun"); },
                      "exactly one of tun and sysProxy"},
        BadConfigCase{"neither_mode", [](x::YxConfig& c) { c.clear_sysproxy(); },
                      "exactly one of tun and sysProxy"},
        BadConfigCase{"tun_wrong_name",
                      [](x::YxConfig& c) {
                          // Leaves tun as the only mode, so the answer is about the device name
                          // and not about having two modes.
                          c.clear_sysproxy();
                          c.mutable_tun()->mutable_device()->set_name("tun0");
                      },
                      "tun device name must be xtun"},
        BadConfigCase{"sys_proxy_port_not_an_inbound",
                      [](x::YxConfig& c) { c.mutable_sysproxy()->set_httpproxyport(1); },
                      "is not the port of inbound http"},
        BadConfigCase{"duplicate_inbound_tag",
                      [](x::YxConfig& c) {
                          *c.mutable_inboundmanager()->add_handlers() = c.inboundmanager().handlers(0);
                      },
                      "duplicate inbound tag socks"},
        BadConfigCase{"inbound_port_taken", [](x::YxConfig&) {}, "listen tcp 127.0.0.1:", true},
        BadConfigCase{"grpc_port_taken", [](x::YxConfig&) {}, "address in use", false, true},
        BadConfigCase{"strict_unknown_outbound",
                      [](x::YxConfig& c) { c.mutable_router()->add_rules()->set_outboundtag("41"); },
                      "unknown outbound 41", false, false, {{"strictReferences", true}}},
        BadConfigCase{"strict_unknown_dns_server",
                      [](x::YxConfig& c) {
                          c.mutable_dns()->add_dnsrules()->set_dnsservername("Gone DNS Server");
                      },
                      "unknown DNS server Gone DNS Server", false, false, {{"strictReferences", true}}},
        BadConfigCase{"tun_without_driver",
                      [](x::YxConfig& c) {
                          // Tun alone and the accepted name "xtun" take the start past the mode
                          // and name errors of the cases above. The checkWintun control then makes
                          // the missing driver an error.
                          c.clear_sysproxy();
                          c.mutable_tun()->mutable_device()->set_name("xtun");
                          c.mutable_tun()->mutable_device()->set_path("/nonexistent/wintun/bin");
                      },
                      "wintun.dll not found: /nonexistent/wintun/bin/", false, false,
                      {{"checkWintun", true}}}),
    [](const auto& info) { return std::string(info.param.name); });

using CoreRunTest = CoreFixture;

// Calls startFn directly, because start() derives pointer and length from one string and could not
// pass a pair that disagrees. take() still frees each answer.
TEST_F(CoreRunTest, StartRejectsBytesThatAreNoConfiguration) {
    // A byte of 0xff says that another byte of the same number follows, so three of them are a
    // field tag that never ends and protobuf cannot parse them.
    std::string bytes("\xff\xff\xff", 3);
    EXPECT_EQ(m_core.take(m_core.startFn(bytes.data(), 3, nullptr)), "invalid YxConfig");
    // A null pointer with a positive length, and below it a negative length, must be answered like
    // unparsable bytes, without reading from the pointer.
    EXPECT_EQ(m_core.take(m_core.startFn(nullptr, 5, nullptr)), "invalid YxConfig");
    EXPECT_EQ(m_core.take(m_core.startFn(bytes.data(), -1, nullptr)), "invalid YxConfig");
}

// Looks at the running core from both sides: the ports must accept connections, and state() must
// report the same grpc port and the two inbounds, http and socks.
TEST_F(CoreRunTest, StartServesTheControlServiceAndHoldsTheInbounds) {
    startCore();
    EXPECT_TRUE(notify(*controlStub()).ok());
    EXPECT_TRUE(listening(m_ports.http));
    EXPECT_TRUE(listening(m_ports.socks));
    const auto core = m_core.state()["core"];
    EXPECT_EQ(core["mode"], "sysProxy");
    EXPECT_EQ(core["grpcPort"], m_ports.grpc);
    EXPECT_EQ(core["live"]["inbounds"].size(), 2u);
    EXPECT_EQ(core["live"]["subscriptionInterval"], 300);
}

class ControlServerClients : public CoreFixture,
                             public ::testing::WithParamInterface<core_api::testing::StrangerCertificate> {};

// The real client is served beside the stranger: the refusal is the certificate's.
TEST_P(ControlServerClients, AStrangerIsRefusedAndTheRealClientServed) {
    startCore();
    const auto stranger = GetParam().make(pairOf(m_coreCertificate));
    // Pins the core's real certificate, so the client accepts the server and only the client's own
    // certificate can cause the refusal.
    auto intruder = x::clientgrpc::ClientService::NewStub(
        tlsChannel(m_ports.grpc, stranger.certificatePem, stranger.privateKeyPem, m_coreCertificate.certificate()));
    // A handshake that fails leaves the channel without a connection, which gRPC reports as
    // UNAVAILABLE and not as an authentication status.
    EXPECT_EQ(notify(*intruder).error_code(), grpc::StatusCode::UNAVAILABLE);
    // Has to be read before the real client calls, since that call adds an entry of the same name.
    EXPECT_EQ(notifyCalls(), 0) << "no refused call ran";

    EXPECT_TRUE(notify(*controlStub()).ok());
    EXPECT_EQ(notifyCalls(), 1);
}

INSTANTIATE_TEST_SUITE_P(All, ControlServerClients, ::testing::ValuesIn(strangerClients()),
                         [](const auto& info) { return std::string(info.param.name); });

// The mirror of the stranger test: the client shows the right certificate but trusts a foreign
// one, so it is the client that breaks off the handshake.
TEST_F(CoreRunTest, AClientPinnedToAnotherCertificateRejectsTheControlServer) {
    startCore();
    const TlsPair foreign = CertificateFactory::generate();
    auto misled = x::clientgrpc::ClientService::NewStub(
        tlsChannel(m_ports.grpc, m_coreCertificate.certificate(), m_coreCertificate.key(),
                   foreign.certificatePem));
    EXPECT_EQ(notify(*misled).error_code(), grpc::StatusCode::UNAVAILABLE);
}

TEST_F(CoreRunTest, StartStopAndStartAgain) {
    startCore();
    // A copy, because the second startCore() may change m_ports while the checks after the stop
    // need the ports of the first run.
    const auto first = m_ports;
    // The configuration names ports that the running core itself holds, yet the answer must be
    // about the running core and not about a taken port.
    EXPECT_EQ(m_core.start(sysProxyConfig(m_coreCertificate.certificate(), first.grpc, first.http,
                                          first.socks)),
              "core already running");

    EXPECT_EQ(m_core.stop(), "");
    EXPECT_TRUE(m_core.state()["core"].is_null());
    EXPECT_EQ(notify(*controlStub()).error_code(), grpc::StatusCode::UNAVAILABLE);
    for (const auto port : {first.grpc, first.http, first.socks}) EXPECT_TRUE(bindable(port));
    EXPECT_EQ(m_core.stop(), "") << "stopping a stopped core is no error";

    startCore();
    EXPECT_NE(m_ports.grpc, 0);
    EXPECT_TRUE(notify(*controlStub()).ok());
    EXPECT_EQ(m_core.stop(), "");
}

TEST_F(CoreRunTest, InjectedStartAndStopFailuresAnswerTheirText) {
    // Each failure has a count of 1, so the first Start and the first Stop fail and the next call
    // of each goes through.
    ASSERT_EQ(m_core.configure({{"failures", {{"Start", {{"message", "start refused"}, {"count", 1}}},
                                              {"Stop", {{"message", "stop refused"}, {"count", 1}}}}}}),
              "");
    const auto certificate = m_core.generateTls();
    const auto ports = freePorts(3);
    const auto config = sysProxyConfig(certificate.certificate(), ports[0], ports[1], ports[2]);
    EXPECT_EQ(m_core.start(config), "start refused");
    EXPECT_TRUE(bindable(ports[1]));
    // The same configuration with the same ports, so this also shows that the refused start left
    // nothing behind.
    ASSERT_EQ(m_core.start(config), "");
    EXPECT_EQ(m_core.stop(), "stop refused");
    EXPECT_FALSE(m_core.state()["core"].is_null()) << "a failed stop leaves the core running";
    EXPECT_EQ(m_core.stop(), "");
}

TEST_F(CoreRunTest, StopEndsTheOpenStreams) {
    startCore();
    auto stub = controlStub();
    // Kept in a variable, unlike in notify(), because the context must outlive the stream that
    // uses it.
    auto context = callContext();
    auto stream = stub->Communicate(context.get(), {});
    // Without this wait the stop could run before the core has registered the stream, and the test
    // would not show an open stream being ended.
    ASSERT_TRUE(engine::testing::processEventsUntil(
        [&] { return m_core.state()["core"]["streams"]["communicate"] == 1; }));
    // Stop needs a thread of its own because Read blocks this one until the stream ends. The
    // jthread is declared after the stream and the context, so it is joined before they are
    // destroyed.
    std::jthread stopper([&] { EXPECT_EQ(m_core.stop(), ""); });
    x::clientgrpc::CommunicateMessage message;
    EXPECT_FALSE(stream->Read(&message));
    // An OK status means that the core closed the stream in the regular way, not that the
    // connection broke.
    EXPECT_TRUE(stream->Finish().ok());
}

TEST_F(CoreRunTest, StartWritesALineToEachLogFileItIsGiven) {
    QTemporaryDir dir;
    const std::string tunnelLog = dir.filePath("tunnel.log").toStdString();
    const std::string stderrLog = dir.filePath("stderr.log").toStdString();
    m_coreCertificate = m_core.generateTls();
    const auto ports = freePorts(3);
    auto config = sysProxyConfig(m_coreCertificate.certificate(), ports[0], ports[1], ports[2]);
    config.mutable_log()->set_filepath(tunnelLog);
    config.set_redirectstderr(stderrLog);
    ASSERT_EQ(m_core.start(config), "");
    // Compares the whole content, so a second line or a missing line break would fail too.
    EXPECT_EQ(AtomicFile::read(tunnelLog), "devcore started\n");
    EXPECT_EQ(AtomicFile::read(stderrLog), "devcore started\n");
    EXPECT_EQ(m_core.state()["core"]["logFiles"].size(), 2u);
}

// onExit has no user data, so what it received is kept here, as the client keeps its slot.
struct ExitRecord {
    // Guards the fields below, which the core's thread writes and the test's thread reads.
    std::mutex mutex;
    std::condition_variable arrived;
    std::string text;
    std::thread::id thread;
    // The condition that the waiting test checks. The record outlives a test, so this must be set
    // back to false before each start or an earlier exit would count as a new one.
    bool called = false;
};
// A function-local static can be reached from a plain function pointer and stays valid until the
// process ends, so a late callback still finds a live object.
ExitRecord& exitRecord() {
    static ExitRecord record;
    return record;
}

// Owns the text it is handed: take() copies it and returns it to the library. All fields change
// under one lock, so a waiter that sees called as true also sees the matching text and thread.
void recordExit(char* text) {
    ExitRecord& record = exitRecord();
    std::lock_guard lock(record.mutex);
    record.text = CoreLibrary::get().take(text);
    record.thread = std::this_thread::get_id();
    record.called = true;
    record.arrived.notify_all();
}

TEST_F(CoreRunTest, SelfExitCallsOnExitFromAnotherThreadAndStopsTheCore) {
    {
        std::lock_guard lock(exitRecord().mutex);
        exitRecord().called = false;
    }
    m_coreCertificate = m_core.generateTls();
    const auto ports = freePorts(3);
    // Filled in by hand because this test passes its own callback to start() and does not go
    // through startCore().
    m_ports = CorePorts{ports[0], ports[1], ports[2]};
    ASSERT_EQ(m_core.start(sysProxyConfig(m_coreCertificate.certificate(), ports[0], ports[1], ports[2]),
                           &recordExit),
              "");
    EXPECT_EQ(m_core.triggerExit("core ended: tun device lost"), "");
    {
        std::unique_lock lock(exitRecord().mutex);
        // The predicate covers a callback that came before the wait began, as well as spurious
        // wakeups. The lock stays held afterwards for the two reads below.
        ASSERT_TRUE(exitRecord().arrived.wait_for(lock, std::chrono::seconds(10),
                                                  [] { return exitRecord().called; }));
        EXPECT_EQ(exitRecord().text, "core ended: tun device lost");
        EXPECT_NE(exitRecord().thread, std::this_thread::get_id());
    }
    // Checked without further waiting, so the core must be gone by the time the test has seen the
    // exit.
    EXPECT_TRUE(m_core.state()["core"].is_null());
    EXPECT_EQ(notify(*controlStub()).error_code(), grpc::StatusCode::UNAVAILABLE);
    EXPECT_TRUE(bindable(ports[1]));
    EXPECT_EQ(m_core.triggerExit("again"), "core not running");
    EXPECT_EQ(m_core.stop(), "") << "the client's stop after a self-exit still succeeds";
}

TEST_F(CoreRunTest, AnExitDuringStopIsDeliveredBeforeStopReturnsAndOnlyOnce) {
    // Clears the record, starts a core on fresh ports and returns the text of start(). The lock is
    // released before the start, so that it cannot hold up recordExit.
    const auto startRecordingExits = [this] {
        {
            std::lock_guard lock(exitRecord().mutex);
            exitRecord().called = false;
        }
        const auto certificate = m_core.generateTls();
        const auto ports = freePorts(3);
        return m_core.start(sysProxyConfig(certificate.certificate(), ports[0], ports[1], ports[2]), &recordExit);
    };
    ASSERT_EQ(startRecordingExits(), "");
    ASSERT_EQ(m_core.configure({{"exitDuringStop", "core ended while stopping"}}), "");
    EXPECT_EQ(m_core.stop(), "");
    {
        // Reads the flag once, with no wait on the condition variable: the callback must have
        // finished by the time stop() returned.
        std::lock_guard lock(exitRecord().mutex);
        EXPECT_TRUE(exitRecord().called) << "Stop returned before the exit was delivered";
        EXPECT_EQ(exitRecord().text, "core ended while stopping");
        // The exit comes on another thread even though this one is inside stop(), so a client that
        // holds a lock during stop() and takes it in onExit would deadlock.
        EXPECT_NE(exitRecord().thread, std::this_thread::get_id());
    }
    EXPECT_EQ(m_core.state()["exitCalls"], 1);
    EXPECT_TRUE(m_core.state()["core"].is_null());

    // The second round starts and stops without setting the control again, and so shows that it
    // does not carry over.
    ASSERT_EQ(startRecordingExits(), "");
    EXPECT_EQ(m_core.stop(), "");
    std::lock_guard lock(exitRecord().mutex);
    EXPECT_FALSE(exitRecord().called) << "the control is used up by the Stop it ran in";
}

} // namespace
} // namespace devcore::tests
