/*
 * Checks that the core under test obeys the scripts given through configure() when it answers the
 * HandlerUsable, GeoIP and SpeedTest calls over gRPC. Each test sets its controls first, then
 * calls through the stub made in SetUp and compares status, reply and, where delays matter, the
 * time taken. Local listeners stand for nodes that accept, stay silent or answer. The in-flight
 * test also reads the core's state and journal to see how many calls were held together.
 */
#include "CoreFixture.h"

#include "LoopbackHttpServer.h"
#include "TcpListener.h"

#include <gmock/gmock.h>

#include <ostream>
#include <thread>

namespace devcore::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using grpc::StatusCode;
using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

x::HandlerConfig nodeAt(const std::string& tag, std::uint32_t port) {
    x::HandlerConfig handler;
    handler.mutable_outbound()->set_tag(tag);
    handler.mutable_outbound()->set_address("127.0.0.1");
    handler.mutable_outbound()->set_port(port);
    return handler;
}

milliseconds msSince(SteadyClock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(SteadyClock::now() - start);
}

// Keeps the status beside the reply, so that a test can check a failed call's code and message as
// well as its reply fields, which then stay at their defaults of 0 and empty.
struct UsableOutcome {
    grpc::Status status;
    x::api::HandlerUsableResponse reply;
    milliseconds took{0};
};

// Makes one blocking call and times it on the steady clock, which changes to the system time do
// not disturb. The 60 s default deadline keeps a call that never answers from hanging the test
// run.
UsableOutcome callUsable(x::api::Api::Stub& stub, const x::HandlerConfig& handler,
                         milliseconds deadline = std::chrono::seconds(60)) {
    x::api::HandlerUsableRequest request;
    *request.mutable_handler() = handler;
    UsableOutcome outcome;
    const auto start = SteadyClock::now();
    // The temporary context lives until the end of this full expression, which is long enough
    // because the call blocks until it is finished.
    outcome.status = stub.HandlerUsable(callContext(deadline).get(), request, &outcome.reply);
    outcome.took = msSince(start);
    return outcome;
}

class NodeTestScriptsTest : public CoreFixture {
protected:
    // The base fixture is set up first, then the API server is started, and the stub comes last
    // because it is the client side of that server.
    void SetUp() override {
        CoreFixture::SetUp();
        startApiServer();
        m_stub = apiStub();
    }

    std::unique_ptr<x::api::Api::Stub> m_stub;
};

// A TcpListener takes connections (the kernel completes them) and never sends a byte; the
// HTTP fixture answers the probe line.
TEST_F(NodeTestScriptsTest, FirstByteProbeTellsASilentNodeFromAnAnsweringOne) {
    TcpListener silent("127.0.0.1", 0);
    LoopbackHttpServer answering(std::map<std::string, std::string>{});
    const std::uint16_t closed = freePorts(1).front();
    // The ping carries the verdict while the gRPC status stays OK: a positive value is a usable
    // node, 0 one that connected but sent nothing in time, and -1 a refused connection. The ip is
    // filled only for a usable node.
    struct Case {
        const char* name;
        nlohmann::json probe;
        std::uint32_t port;
        int minPing, maxPing;
        std::string ip;
        milliseconds minTook, maxTook;
    };
    // The time windows tell this 300 ms timeout from the 2 s default: a silent node must be given
    // up between 300 and 1900 ms here, and not before 2000 ms in the last row, which sets no
    // timeout.
    const nlohmann::json firstByte = {{"mode", "firstByte"}, {"timeoutMs", 300}};
    for (const Case& c : {
             Case{"connect: silent node is usable", nlohmann::json::object(), silent.port(), 1, 2000,
                  "127.0.0.1", milliseconds(0), milliseconds(2000)},
             Case{"first byte: silent node is not", firstByte, silent.port(), 0, 0, "",
                  milliseconds(300), milliseconds(1900)},
             Case{"first byte: answering node is", firstByte, answering.port(), 1, 300, "127.0.0.1",
                  milliseconds(0), milliseconds(300)},
             Case{"first byte: closed port", firstByte, closed, -1, -1, "", milliseconds(0),
                  milliseconds(300)},
             Case{"first byte waits 2 s by default", {{"mode", "firstByte"}}, silent.port(), 0, 0,
                  "", milliseconds(2000), milliseconds(4000)}}) {
        SCOPED_TRACE(c.name);
        // An empty string from configure() means the controls were accepted; otherwise the
        // assertion stops the test and shows the text that came back.
        ASSERT_EQ(m_core.configure({{"handlerUsableProbe", c.probe}}), "");
        const UsableOutcome outcome = callUsable(*m_stub, nodeAt("1", c.port));
        ASSERT_TRUE(outcome.status.ok()) << outcome.status.error_message();
        EXPECT_GE(outcome.reply.ping(), c.minPing);
        EXPECT_LE(outcome.reply.ping(), c.maxPing);
        EXPECT_EQ(outcome.reply.ip(), c.ip);
        EXPECT_GE(outcome.took, c.minTook);
        EXPECT_LT(outcome.took, c.maxTook);
    }
}

TEST_F(NodeTestScriptsTest, HandlerUsableFollowsItsScriptByTagOrAddress) {
    TcpListener node("127.0.0.1", 0);
    const std::string nodeAddress = "127.0.0.1:" + std::to_string(node.port());
    TcpListener other("127.0.0.1", 0);
    const std::string otherAddress = "127.0.0.1:" + std::to_string(other.port());
    // Keys are either a node's tag or its "host:port". Only the second listener's address is
    // scripted, so rows that use the first listener can match by tag alone.
    ASSERT_EQ(m_core.configure({{"handlerUsable",
                                 {{"reply", {{"ping", 42}, {"ip", "9.9.9.9"}}},
                                  {otherAddress, {{"ping", 7}, {"ip", "8.8.8.8"}}},
                                  {"tag wins", {{"ping", 11}}},
                                  {"error", {{"error", {{"code", "UNAVAILABLE"}, {"message", "node down"}}}}},
                                  {"error by number", {{"error", {{"code", 13}}}}},
                                  {"late reply", {{"delayMs", 300}, {"ping", 5}}},
                                  {"late probe", {{"delayMs", 300}}},
                                  {"late error", {{"delayMs", 300}, {"error", {{"code", "NOT_FOUND"}}}}},
                                  {"never", {{"never", true}, {"ping", 1}}}}}}),
              "");
    struct Case {
        const char* tag;
        std::uint32_t port;
        StatusCode code;
        std::string message;
        int minPing, maxPing;
        std::string ip;
        milliseconds minTook;
    };
    // The "tag wins" row matches two scripts, 11 by tag and 7 by address, and must give 11. "late
    // probe" scripts only a delay, so a real probe must follow it, as in the unscripted row. Code
    // 13 is gRPC's INTERNAL, and an error without a message gets a text that names the method and
    // the tag.
    for (const Case& c : {
             Case{"reply", node.port(), StatusCode::OK, "", 42, 42, "9.9.9.9", milliseconds(0)},
             Case{"by address", other.port(), StatusCode::OK, "", 7, 7, "8.8.8.8", milliseconds(0)},
             Case{"tag wins", other.port(), StatusCode::OK, "", 11, 11, "", milliseconds(0)},
             Case{"error", node.port(), StatusCode::UNAVAILABLE, "node down", 0, 0, "", milliseconds(0)},
             Case{"error by number", node.port(), StatusCode::INTERNAL,
                  "scripted error of handlerUsable error by number", 0, 0, "", milliseconds(0)},
             Case{"late reply", node.port(), StatusCode::OK, "", 5, 5, "", milliseconds(300)},
             Case{"late probe", node.port(), StatusCode::OK, "", 1, 2000, "127.0.0.1", milliseconds(300)},
             Case{"late error", node.port(), StatusCode::NOT_FOUND,
                  "scripted error of handlerUsable late error", 0, 0, "", milliseconds(300)},
             Case{"unscripted", node.port(), StatusCode::OK, "", 1, 2000, "127.0.0.1", milliseconds(0)}}) {
        SCOPED_TRACE(c.tag);
        const UsableOutcome outcome = callUsable(*m_stub, nodeAt(c.tag, c.port));
        EXPECT_EQ(outcome.status.error_code(), c.code);
        EXPECT_EQ(outcome.status.error_message(), c.message);
        EXPECT_GE(outcome.reply.ping(), c.minPing);
        EXPECT_LE(outcome.reply.ping(), c.maxPing);
        EXPECT_EQ(outcome.reply.ip(), c.ip);
        EXPECT_GE(outcome.took, c.minTook);
    }

    // The script also holds a ping of 1, but "never" must win over it, so the client's own 300 ms
    // deadline is what ends the call.
    const UsableOutcome hung = callUsable(*m_stub, nodeAt("never", node.port()), milliseconds(300));
    EXPECT_EQ(hung.status.error_code(), StatusCode::DEADLINE_EXCEEDED);
    EXPECT_LT(hung.took, std::chrono::seconds(30)) << "the deadline ends a call that never answers";

    // With its script gone, the tag falls back to a real probe, which reports the listener's
    // address instead of the scripted 9.9.9.9.
    ASSERT_EQ(m_core.configure({{"handlerUsable", {{"reply", nullptr}}}}), "");
    EXPECT_EQ(callUsable(*m_stub, nodeAt("reply", node.port())).reply.ip(), "127.0.0.1")
        << "a null entry removes the script";
}

// The node list's pool is checked against this mark: it must see every call the server holds
// at once, also those that wait in their scripts, and let go of calls whose client gave up.
TEST_F(NodeTestScriptsTest, InFlightHighWaterCountsScriptedCallsHeldAtOnce) {
    ASSERT_TRUE(callUsable(*m_stub, nodeAt("warm-up", 1)).status.ok());  // the connection stands
    ASSERT_EQ(m_core.configure({{"handlerUsable",
                                 {{"slow", {{"delayMs", 3000}, {"ping", 9}}}, {"hung", {{"never", true}}}}}}),
              "");
    {
        // Held for seconds, so that the eight overlap however slowly a busy machine starts them.
        std::vector<std::jthread> callers;
        // Six slow calls and the two hung ones below make the eight expected at once. Each needs
        // its own thread because callUsable blocks.
        for (int i = 0; i < 6; ++i)
            callers.emplace_back([&] { EXPECT_TRUE(callUsable(*m_stub, nodeAt("slow", 1)).status.ok()); });
        for (int i = 0; i < 2; ++i)
            callers.emplace_back([&] {
                // The 3500 ms deadline outlasts the 3000 ms delay of the slow calls, so the hung
                // calls are not given up before the slow ones have had time to overlap with them.
                EXPECT_EQ(callUsable(*m_stub, nodeAt("hung", 1), milliseconds(3500)).status.error_code(),
                          StatusCode::DEADLINE_EXCEEDED);
            });
    }
    // The jthreads were joined when their vector went out of scope, so all eight calls have ended
    // on the client side by now. The value must therefore be a remembered maximum, not a current
    // count.
    EXPECT_EQ(m_core.state()["maxInFlight"]["HandlerUsable"], 8);

    // Each call's journal entry holds the count at its arrival: alone again once the hung
    // calls have been let go (a guard of 30 s).
    int inFlight = 0;
    for (int attempt = 0; attempt < 1500 && inFlight != 1; ++attempt) {
        std::this_thread::sleep_for(milliseconds(20));
        ASSERT_TRUE(callUsable(*m_stub, nodeAt("probe", 1)).status.ok());
        // This thread is the only caller left and its call has just returned, so the last journal
        // entry belongs to that call. A count of 1 is the call itself; 3 would mean that both hung
        // calls are still held.
        inFlight = m_core.journal().back()["inFlight"].get<int>();
    }
    EXPECT_EQ(inFlight, 1);
}

// The codes must come back unchanged, including an empty one, a lower-case one and one that looks
// like a path, so that a client can be tested against odd answers.
TEST_F(NodeTestScriptsTest, GeoIpAnswersCodesAsGivenAndShortListsWhenAsked) {
    ASSERT_EQ(m_core.configure({{"geoip", {{"1.1.1.1", "../x"}, {"2.2.2.2", ""}, {"3.3.3.3", "de"},
                                           {"4.4.4.4", "US"}}}}),
              "");
    // The reply is compared as a bare list of codes, so a code belongs to an address only by its
    // position, and the order of these addresses matters.
    x::api::GeoIPRequest request;
    for (const char* ip : {"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4"}) request.add_ips(ip);
    // Each call gets a fresh context, since a gRPC client context must not be reused for another
    // call.
    const auto countries = [&] {
        x::api::GeoIPResponse reply;
        EXPECT_TRUE(m_stub->GeoIP(callContext().get(), request, &reply).ok());
        return std::vector<std::string>(reply.countries().begin(), reply.countries().end());
    };
    EXPECT_THAT(countries(), ElementsAre("../x", "", "de", "US"));
    // A limit of 2 keeps the first two of the four codes. Below, 0 means an empty list rather than
    // no limit, and null lifts the limit again.
    ASSERT_EQ(m_core.configure({{"geoipMaxCountries", 2}}), "");
    EXPECT_THAT(countries(), ElementsAre("../x", ""));
    ASSERT_EQ(m_core.configure({{"geoipMaxCountries", 0}}), "");
    EXPECT_THAT(countries(), IsEmpty());
    ASSERT_EQ(m_core.configure({{"geoipMaxCountries", nullptr}}), "");
    EXPECT_THAT(countries(), ElementsAre("../x", "", "de", "US"));
}

struct SpeedItem {
    std::string tag;
    int down = 0;
    // A lower bound only: an item may come later on a busy machine without failing the test.
    int notBeforeMs = 0;  // since the call started
};

struct SpeedCase {
    const char* name;
    const char* scripts;  // the "speedTest" controls
    // The items in the order they must arrive, up to the point where the stream ends, whether it
    // ends well or with the code below.
    std::vector<SpeedItem> expected;
    StatusCode code = StatusCode::OK;
    const char* message = "";
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of the struct's bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

// Handlers "1", "2" and "3" on ports 1 to 3 of 127.0.0.1, where nothing listens: an
// unscripted item answers 0.
class SpeedTestScripts : public NodeTestScriptsTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTestScripts, StreamFollowsTheScripts) {
    ASSERT_EQ(m_core.configure({{"speedTest", nlohmann::json::parse(GetParam().scripts)}}), "");
    x::api::SpeedTestRequest request;
    for (std::uint32_t i = 1; i <= 3; ++i) *request.add_handlers() = nodeAt(std::to_string(i), i);
    auto context = callContext();
    // The clock starts before the call is opened, so a measured arrival can only be longer than
    // the server's own delay, and the lower bounds hold.
    const auto start = SteadyClock::now();
    // The context is a named variable here because it has to outlive the reader, which goes on
    // using it through the last Read and Finish.
    auto reader = m_stub->SpeedTest(context.get(), request);
    std::vector<std::pair<std::string, int>> received;
    std::vector<milliseconds> arrivals;
    x::api::SpeedTestResponse response;
    // Read gives false both at a normal end and after an error; only Finish, called once the items
    // are drained, tells which it was.
    while (reader->Read(&response)) {
        received.emplace_back(response.tag(), response.down());
        arrivals.push_back(msSince(start));
    }
    const grpc::Status status = reader->Finish();
    EXPECT_EQ(status.error_code(), GetParam().code);
    EXPECT_EQ(status.error_message(), GetParam().message);

    std::vector<std::pair<std::string, int>> expected;
    for (const SpeedItem& item : GetParam().expected) expected.emplace_back(item.tag, item.down);
    // This must be an assertion that stops the test: the loop below uses an arrival's index to
    // look into the expected items, which is valid only when both lists have the same length.
    ASSERT_EQ(received, expected);
    for (std::size_t i = 0; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i], milliseconds(GetParam().expected[i].notBeforeMs)) << "item " << i;
}

// In "delays_set_the_order", tag 2 has no delay and comes first, tag 3 follows after at least 200
// ms and tag 1 after at least 400 ms, although the request lists 1, 2, 3. In "error_mid_stream",
// item 1 is still delivered, the error of 2 ends the stream and 3 never arrives. The case names
// become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedTestScripts,
    ::testing::Values(
        SpeedCase{"in_request_order", R"({"1": 10, "3": {"down": 30}})", {{"1", 10}, {"2", 0}, {"3", 30}}},
        SpeedCase{"delays_set_the_order",
                  R"({"1": {"down": 10, "delayMs": 400}, "2": 20, "3": {"down": 30, "delayMs": 200}})",
                  {{"2", 20}, {"3", 30, 200}, {"1", 10, 400}}},
        SpeedCase{"omitted", R"({"1": 10, "2": {"omit": true}, "3": 30})", {{"1", 10}, {"3", 30}}},
        SpeedCase{"non_numeric_tag", R"({"2": {"down": 20, "tag": "not-a-number"}})",
                  {{"1", 0}, {"not-a-number", 20}, {"3", 0}}},
        SpeedCase{"by_address", R"({"127.0.0.1:3": 33})", {{"1", 0}, {"2", 0}, {"3", 33}}},
        SpeedCase{"error_mid_stream",
                  R"({"1": 10, "2": {"error": {"code": "INTERNAL", "message": "broke"}}, "3": 30})",
                  {{"1", 10}}, StatusCode::INTERNAL, "broke"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace devcore::tests
