/*
 * Drives the API service through a real client stub and checks replies, written files, state and
 * journal. The fixture starts the server and makes the stub before each test; a test then scripts
 * the core with configure, which answers an empty string when it accepts the settings, makes its
 * calls and reads back what the core recorded. Peers that are meant to be reached are listeners on
 * loopback, and closed ports stand for dead nodes. The utf16Prefix test is the exception: it calls
 * the function directly and needs no server.
 */
#include "CoreFixture.h"

#include "AtomicFile.h"
#include "LoopbackHttpServer.h"
#include "TcpListener.h"
#include "UploadLogCheck.h"

#include <gmock/gmock.h>

#include <QTemporaryDir>

#include <filesystem>

namespace devcore::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using grpc::StatusCode;

// Sets just the tag, address and port, the parts these tests rely on: the tag links a handler to
// scripted values and to results, the address and port say what to connect to.
x::HandlerConfig outbound(const std::string& tag, const std::string& address, std::uint32_t port) {
    x::HandlerConfig handler;
    handler.mutable_outbound()->set_tag(tag);
    handler.mutable_outbound()->set_address(address);
    handler.mutable_outbound()->set_port(port);
    return handler;
}

std::uint16_t closedPort() {
    return freePorts(1).front();  // nobody listens there once freePorts returns
}

// Gives each test a running server, a connected stub and a temporary directory of its own, so
// files from one test cannot satisfy another's checks.
class ApiServiceTest : public CoreFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, since starting the server relies on the fixture it
        // prepares, and the stub needs the server's port.
        CoreFixture::SetUp();
        startApiServer();
        m_stub = apiStub();
    }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    std::unique_ptr<x::api::Api::Stub> m_stub;
    QTemporaryDir m_dir;
};

// Asks before and after configure, so the second answer shows that a setting takes effect on a
// running server.
TEST_F(ApiServiceTest, DefaultNicHasGlobalV6AnswersTheConfiguredValue) {
    x::api::DefaultNICHasGlobalV6Response reply;
    ASSERT_TRUE(m_stub->DefaultNICHasGlobalV6(callContext().get(), {}, &reply).ok());
    EXPECT_FALSE(reply.hasglobalv6());
    ASSERT_EQ(m_core.configure({{"hasGlobalV6", true}}), "");
    ASSERT_TRUE(m_stub->DefaultNICHasGlobalV6(callContext().get(), {}, &reply).ok());
    EXPECT_TRUE(reply.hasglobalv6());
}

TEST_F(ApiServiceTest, UpdateYxStatusRecordsTheLastValue) {
    EXPECT_TRUE(m_core.state()["lastYxStatus"].is_null());
    // Starts with false, to tell a recorded false from the null of no call yet, and ends by going
    // back to false, to show that the last value wins and not the last true one.
    for (const bool on : {false, true, false}) {
        x::api::UpdateYxStatusRequest request;
        request.set_on(on);
        x::api::Receipt reply;
        ASSERT_TRUE(m_stub->UpdateYxStatus(callContext().get(), request, &reply).ok());
        EXPECT_EQ(m_core.state()["lastYxStatus"], on);
    }
}

TEST_F(ApiServiceTest, GeoIpAnswersOneCountryPerAddressInOrder) {
    ASSERT_EQ(m_core.configure({{"geoip", {{"1.1.1.1", "au"}, {"8.8.8.8", "us"}}}}), "");
    x::api::GeoIPRequest request;
    // One address is unknown and one is asked for twice: the unknown one keeps its place as an
    // empty string and the repeated one is answered again, so replies can be matched to requests
    // by position.
    for (const char* ip : {"8.8.8.8", "10.0.0.1", "1.1.1.1", "8.8.8.8"}) request.add_ips(ip);
    x::api::GeoIPResponse reply;
    ASSERT_TRUE(m_stub->GeoIP(callContext().get(), request, &reply).ok());
    EXPECT_THAT(reply.countries(), ElementsAre("us", "", "au", "us"));
}

TEST_F(ApiServiceTest, ProcessGeoFilesWritesBothReducedFiles) {
    // Plain text serves as the source here, and the test expects it back unchanged in the
    // destinations.
    AtomicFile::write(path("geosite.dat"), "site data");
    AtomicFile::write(path("geoip.dat"), "ip data");
    x::api::ProcessGeoFilesRequest request;
    request.add_geositecodes("cn");
    request.add_geoipcodes("private");
    request.set_geositepath(path("geosite.dat"));
    request.set_geoippath(path("geoip.dat"));
    request.set_dstgeositepath(path("geosite_simplified.dat"));
    request.set_dstgeoippath(path("geoip_simplified.dat"));
    x::api::ProcessGeoFilesResponse reply;
    ASSERT_TRUE(m_stub->ProcessGeoFiles(callContext().get(), request, &reply).ok());
    EXPECT_EQ(AtomicFile::read(path("geosite_simplified.dat")), "site data");
    EXPECT_EQ(AtomicFile::read(path("geoip_simplified.dat")), "ip data");
    // Two sources and two destinations make four; a fifth entry would be a leftover of writing a
    // file in steps.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path().toStdString()),
                            std::filesystem::directory_iterator()),
              4)
        << "no temporary file is left";
    // back() is the latest entry, so it has to be read before any other call is made.
    const auto entry = m_core.journal().back();
    EXPECT_EQ(entry["name"], "ProcessGeoFiles");
    EXPECT_EQ(entry["request"]["geositeCodes"], nlohmann::json::array({"cn"}));
    EXPECT_EQ(entry["request"]["geoipCodes"], nlohmann::json::array({"private"}));
}

TEST_F(ApiServiceTest, ProcessGeoFilesWithoutItsSourcesIsNotFound) {
    x::api::ProcessGeoFilesRequest request;
    // Only the destinations are set at first, so the source paths are empty strings; the second
    // half names files that do not exist. Both must give the same status.
    request.set_dstgeositepath(path("a"));
    request.set_dstgeoippath(path("b"));
    x::api::ProcessGeoFilesResponse reply;
    EXPECT_EQ(m_stub->ProcessGeoFiles(callContext().get(), request, &reply).error_code(),
              StatusCode::NOT_FOUND) << "no paths";
    request.set_geositepath(path("missing-site.dat"));
    request.set_geoippath(path("missing-ip.dat"));
    EXPECT_EQ(m_stub->ProcessGeoFiles(callContext().get(), request, &reply).error_code(),
              StatusCode::NOT_FOUND) << "no files";
    // Checked after both attempts: a failed run must not leave an empty or partial destination
    // behind.
    EXPECT_FALSE(std::filesystem::exists(path("a")));
}

TEST_F(ApiServiceTest, DownloadFetchesOverHttpAndWritesTheDestination) {
    // The map gives the path and the body to serve, on a local server that lives as long as the
    // test.
    LoopbackHttpServer http(std::map<std::string, std::string>{{"/geoip.dat", "fetched body"}});
    x::api::DownloadRequest request;
    request.set_url(http.url("/geoip.dat"));
    request.set_dest(path("geoip.dat"));
    *request.add_handlers() = outbound("12", "127.0.0.1", 1);
    *request.add_handlers() = outbound("7", "127.0.0.1", 1);
    x::api::DownloadResponse reply;
    ASSERT_TRUE(m_stub->Download(callContext().get(), request, &reply).ok());
    EXPECT_EQ(AtomicFile::read(path("geoip.dat")), "fetched body");
    // Only the first of the two handlers is charged. "fetched body" is 12 bytes long, so usage
    // holds 12 under the tag "12"; the tag and the size are equal only by coincidence.
    EXPECT_EQ(reply.usage().size(), 1u);
    EXPECT_EQ(reply.usage().at("12"), 12u);
}

TEST_F(ApiServiceTest, DownloadFollowsRedirectsOnLoopbackOnly) {
    // The second argument maps a path to its redirect target: one stays on this server and the
    // other points to a host elsewhere.
    LoopbackHttpServer http(std::map<std::string, std::string>{{"/new", "moved body"}},
                            {{"/old", "/new"}, {"/away", "http://192.0.2.1/x"}});
    x::api::DownloadRequest request;
    request.set_url(http.url("/old"));
    request.set_dest(path("moved"));
    *request.add_handlers() = outbound("1", "127.0.0.1", 1);
    x::api::DownloadResponse reply;
    ASSERT_TRUE(m_stub->Download(callContext().get(), request, &reply).ok());
    EXPECT_EQ(AtomicFile::read(path("moved")), "moved body");

    // The first URL starts on loopback and leaves it by redirect, the second is remote from the
    // start, so the limit has to hold for every hop and not just for the URL in the request.
    for (const std::string& url : {http.url("/away"), std::string("https://geo.example.invalid/geoip.dat")}) {
        SCOPED_TRACE(url);
        request.set_url(url);
        // A destination not used before, so its absence afterwards shows that the refused download
        // wrote nothing.
        request.set_dest(path("remote"));
        const auto status = m_stub->Download(callContext().get(), request, &reply);
        EXPECT_THAT(status.error_message(), HasSubstr("only loopback addresses are reached"));
        EXPECT_FALSE(std::filesystem::exists(path("remote")));
    }
}

TEST_F(ApiServiceTest, DownloadAnswersAScriptedBodyWithoutFetching) {
    // The host name cannot be resolved, since .invalid is reserved, so success can only come from
    // the scripted body.
    ASSERT_EQ(m_core.configure({{"downloads", {{"https://example.invalid/x.zip", "scripted"}}}}), "");
    x::api::DownloadRequest request;
    request.set_url("https://example.invalid/x.zip");
    request.set_dest(path("x.zip"));
    *request.add_handlers() = outbound("3", "127.0.0.1", 1);
    x::api::DownloadResponse reply;
    ASSERT_TRUE(m_stub->Download(callContext().get(), request, &reply).ok());
    EXPECT_EQ(AtomicFile::read(path("x.zip")), "scripted");
}

TEST_F(ApiServiceTest, DownloadFailuresLeaveNoDestination) {
    // With an empty map no path exists, so a request that does reach this server ends in HTTP 404.
    LoopbackHttpServer http(std::map<std::string, std::string>{});
    struct Case {
        const char* name;
        std::string url;
        bool withHandler;
        StatusCode code;
        const char* messagePart;
    };
    // The first case is refused for its missing handler, whatever the URL; the other two have a
    // handler and fail while fetching. The local file case shows that a file URL is not a way to
    // read from the disk.
    for (const Case& c : {Case{"no handlers", http.url("/a"), false, StatusCode::FAILED_PRECONDITION,
                               "no handlers"},
                          Case{"http error", http.url("/missing"), true, StatusCode::UNAVAILABLE,
                               "HTTP 404"},
                          Case{"local file", "file:///etc/hostname", true, StatusCode::UNAVAILABLE,
                               "file"}}) {
        SCOPED_TRACE(c.name);
        x::api::DownloadRequest request;
        request.set_url(c.url);
        request.set_dest(path("out"));
        // Added only where the case asks for it, because an empty handler list is itself one of
        // the failures.
        if (c.withHandler) *request.add_handlers() = outbound("1", "127.0.0.1", 1);
        x::api::DownloadResponse reply;
        const auto status = m_stub->Download(callContext().get(), request, &reply);
        EXPECT_EQ(status.error_code(), c.code);
        EXPECT_THAT(status.error_message(), HasSubstr(c.messagePart));
        EXPECT_FALSE(std::filesystem::exists(path("out")));
    }
}

TEST_F(ApiServiceTest, HandlerUsableConnectsToTheNodeOrFollowsTheScript) {
    // Listens without any protocol behind it: a TCP connection that succeeds is enough for the
    // node to count as usable.
    TcpListener node("127.0.0.1", 0);
    ASSERT_EQ(m_core.configure({{"handlerUsable", {{"scripted", {{"ping", 42}, {"ip", "9.9.9.9"}}}}}}),
              "");
    // The first hop listens and the second is closed, so a positive ping for the chain shows that
    // only the first hop is tried.
    x::HandlerConfig chain;
    chain.mutable_chain()->set_tag("chain");
    *chain.mutable_chain()->add_handlers() = outbound("", "127.0.0.1", node.port()).outbound();
    *chain.mutable_chain()->add_handlers() = outbound("", "127.0.0.1", closedPort()).outbound();
    struct Case {
        const char* name;
        x::HandlerConfig handler;
        // An inclusive range, because a measured ping varies. Equal bounds demand an exact value:
        // -1 for an unusable node, 42 for the scripted one.
        int minPing, maxPing;
        std::string ip;
    };
    // The scripted case points to a closed port, so its ping of 42 proves that the script goes
    // before the connection.
    for (const Case& c : {Case{"listening", outbound("1", "127.0.0.1", node.port()), 1, 2000, "127.0.0.1"},
                          Case{"closed", outbound("2", "127.0.0.1", closedPort()), -1, -1, ""},
                          Case{"chain uses its first hop", chain, 1, 2000, "127.0.0.1"},
                          Case{"scripted", outbound("scripted", "127.0.0.1", closedPort()), 42, 42,
                               "9.9.9.9"},
                          // Never tried: nothing leaves this machine, and no name is looked up.
                          Case{"remote address", outbound("3", "192.0.2.1", 443), -1, -1, ""},
                          Case{"remote name", outbound("4", "node.example.invalid", 443), -1, -1, ""}}) {
        SCOPED_TRACE(c.name);
        x::api::HandlerUsableRequest request;
        *request.mutable_handler() = c.handler;
        x::api::HandlerUsableResponse reply;
        // An unusable node is still a successful call; the failure is told by the ping of -1 and
        // the empty ip, not by the status.
        ASSERT_TRUE(m_stub->HandlerUsable(callContext().get(), request, &reply).ok());
        EXPECT_GE(reply.ping(), c.minPing);
        EXPECT_LE(reply.ping(), c.maxPing);
        EXPECT_EQ(reply.ip(), c.ip);
    }
}

TEST_F(ApiServiceTest, SpeedTestAnswersOncePerHandlerInOrderThenEnds) {
    TcpListener node("127.0.0.1", 0);
    // Scripts handler "30" alone, so the listening and the closed node still show the unscripted
    // results.
    ASSERT_EQ(m_core.configure({{"speedTest", {{"30", 123456}}}}), "");
    x::api::SpeedTestRequest request;
    *request.add_handlers() = outbound("10", "127.0.0.1", node.port());
    *request.add_handlers() = outbound("20", "127.0.0.1", closedPort());
    *request.add_handlers() = outbound("30", "127.0.0.1", closedPort());
    // The context has to outlive the reader, so it is kept in a variable instead of being a
    // temporary as in the single-reply calls.
    auto context = callContext();
    auto reader = m_stub->SpeedTest(context.get(), request);
    std::vector<std::pair<std::string, int>> results;
    x::api::SpeedTestResponse response;
    while (reader->Read(&response)) results.emplace_back(response.tag(), response.down());
    // Read returning false says only that the stream is over; Finish tells whether it ended well.
    EXPECT_TRUE(reader->Finish().ok());
    // A listening node gives 1'000'000 and a closed one 0, while the scripted value wins over the
    // closed port. ElementsAre also fixes the order and the count, so a missing or repeated answer
    // fails.
    EXPECT_THAT(results, ElementsAre(std::pair<std::string, int>{"10", 1'000'000},
                                     std::pair<std::string, int>{"20", 0},
                                     std::pair<std::string, int>{"30", 123456}));
}

// Only a signature made with the control's key is taken; the journal keeps whether it matched,
// why it was refused, the member order and the reason, never the packed logs nor the signature.
TEST_F(ApiServiceTest, UploadLogTakesOnlyASignatureOfTheKeyAndRecordsOnlyTheRecordsShape) {
    // One request object goes through every step, and each step changes only what it needs; a
    // field not set again, such as the secret after the valid upload, keeps its value.
    x::api::UploadLogRequest request;
    request.set_version("1.0.0");
    request.set_url("https://logs.example.invalid/upload");
    x::api::UploadLogResponse reply;

    // Refused without a key.
    request.set_body("{\"version\":\"1.0.0\",\"appLog\":\"private-lines\",\"reason\":null}");
    request.set_secret("signature-value");
    grpc::Status status = m_stub->UploadLog(callContext().get(), request, &reply);
    EXPECT_EQ(status.error_code(), StatusCode::FAILED_PRECONDITION);
    EXPECT_EQ(status.error_message(), "log upload refused: no signing key is set");
    auto entry = m_core.journal().back();
    // Compares the whole object, so an extra entry, such as one holding the logs or the secret,
    // would fail too. The members come in the order of the body, not sorted, and a null reason
    // stays null.
    EXPECT_EQ(entry["request"], (nlohmann::json{{"size", request.ByteSizeLong()},
                                                {"url", "https://logs.example.invalid/upload"},
                                                {"version", "1.0.0"},
                                                {"signature", "unchecked"},
                                                {"refused", "no signing key is set"},
                                                {"members", {"version", "appLog", "reason"}},
                                                {"reason", nullptr}}));

    // RFC 4231, test case 2.
    ASSERT_EQ(m_core.configure({{"uploadLogKey", "Jefe"}}), "");
    // This text is not JSON, so the summary has a null member list although the signature is
    // valid: the signature covers the raw text, whatever its form.
    request.set_body("what do ya want for nothing?");
    request.set_secret("5bdf81fabd1634cb875393e6219e324d695bee917f96e4b4592311c41fc939ef");
    ASSERT_TRUE(m_stub->UploadLog(callContext().get(), request, &reply).ok());
    entry = m_core.journal().back();
    EXPECT_EQ(entry["request"]["signature"], "valid");
    EXPECT_EQ(entry["request"]["refused"], nullptr);
    EXPECT_EQ(entry["request"]["members"], nullptr);

    // The secret still belongs to the previous body, so changing the body alone makes it invalid.
    // The reason is recorded all the same, since the summary is built for refused uploads as well.
    request.set_body("{\"tunnelLog\":\"private-lines\",\"reason\":\"video stalls\"}");
    status = m_stub->UploadLog(callContext().get(), request, &reply);
    EXPECT_EQ(status.error_code(), StatusCode::UNAUTHENTICATED);
    EXPECT_EQ(status.error_message(), "log upload refused: the signature does not match the signing key");
    entry = m_core.journal().back();
    EXPECT_EQ(entry["request"]["signature"], "invalid");
    EXPECT_EQ(entry["request"]["refused"], "the signature does not match the signing key");
    EXPECT_EQ(entry["request"]["reason"], "video stalls");
    // Searches the whole dumped entry, not one field, so neither the log text nor the start of the
    // signature can turn up anywhere in it.
    EXPECT_EQ(entry.dump().find("private-lines"), std::string::npos);
    EXPECT_EQ(entry.dump().find("5bdcc146"), std::string::npos);

    // A signature of the same body under another key, and one cut short, are refused as well.
    request.set_body("what do ya want for nothing?");
    // The first value lacks the last digit and has 63 characters, so the length check refuses it;
    // the second has all 64 and differs in the last digit only, so the comparison has to reach the
    // end.
    for (const char* secret : {"5bdcb695702d01bfcbac17a9a627d5123f45c9ef3b51d1e3d9aaa3573a79743",
                               "5bdcb695702d01bfcbac17a9a627d5123f45c9ef3b51d1e3d9aaa3573a797434"}) {
        SCOPED_TRACE(secret);
        request.set_secret(secret);
        EXPECT_EQ(m_stub->UploadLog(callContext().get(), request, &reply).error_code(), StatusCode::UNAUTHENTICATED);
    }
}

TEST_F(ApiServiceTest, UploadLogAnswersAnInjectedFailure) {
    ASSERT_EQ(m_core.configure({{"failures", {{"UploadLog", {{"code", "UNAVAILABLE"}, {"message", "collector down"}}}}}}), "");
    // Left empty and sent with no key configured, which would otherwise be refused with
    // FAILED_PRECONDITION; the injected code shows that the failure comes first.
    x::api::UploadLogRequest request;
    x::api::UploadLogResponse reply;
    const grpc::Status status = m_stub->UploadLog(callContext().get(), request, &reply);
    EXPECT_EQ(status.error_code(), StatusCode::UNAVAILABLE);
    EXPECT_EQ(status.error_message(), "collector down");
}

// Units are UTF-16: a character outside the BMP counts two, and one cut in half ends in U+FFFD.
TEST(UploadLogPrefix, CutsAtUtf16Units) {
    struct Case { const char* name; std::string text; std::size_t units; std::string expected; };
    // The text is split before each "b" because a hex escape takes in every hex digit that
    // follows, and b is one. The bmp case has a three-byte character that counts one unit; the
    // last two differ only in units, 3 keeping the pair and 2 cutting it.
    const Case cases[] = {
        {"shorter", "abc", 5, "abc"},
        {"ascii", "abcdef", 4, "abcd"},
        {"bmp", "a\xE4\xB8\xAD" "b", 2, "a\xE4\xB8\xAD"},
        {"pair_whole", "a\xF0\x9F\x98\x80" "b", 3, "a\xF0\x9F\x98\x80"},
        {"pair_cut", "a\xF0\x9F\x98\x80" "b", 2, "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(devcore::utf16Prefix(c.text, c.units), c.expected);
    }
}

// Covers two ways to disturb a call: an error with its own code and message, which count limits to
// one call, and a delay.
TEST_F(ApiServiceTest, InjectedFailuresAndDelaysOverrideTheRow) {
    ASSERT_EQ(m_core.configure({{"failures",
                                 {{"GeoIP", {{"code", "NOT_FOUND"}, {"message", "no table"}, {"count", 1}}}}},
                                {"delaysMs", {{"DefaultNICHasGlobalV6", 2000}}}}),
              "");
    x::api::GeoIPResponse geo;
    const auto failed = m_stub->GeoIP(callContext().get(), {}, &geo);
    EXPECT_EQ(failed.error_code(), StatusCode::NOT_FOUND);
    EXPECT_EQ(failed.error_message(), "no table");
    // An empty request succeeds once the injected failure is used up, so the earlier NOT_FOUND
    // came from the injection and not from the missing addresses.
    EXPECT_TRUE(m_stub->GeoIP(callContext().get(), {}, &geo).ok()) << "count 1 fails one call";

    x::api::DefaultNICHasGlobalV6Response v6;
    // The client waits 200 ms and the answer is held back for 2000 ms, so the deadline passes long
    // before a reply could arrive.
    EXPECT_EQ(m_stub->DefaultNICHasGlobalV6(callContext(std::chrono::milliseconds(200)).get(), {}, &v6)
                  .error_code(),
              StatusCode::DEADLINE_EXCEEDED);
}

TEST_F(ApiServiceTest, ConcurrentCallsShowInTheInFlightHighWater) {
    x::api::DefaultNICHasGlobalV6Response warmUp;  // the connection stands before the calls race
    ASSERT_TRUE(m_stub->DefaultNICHasGlobalV6(callContext().get(), {}, &warmUp).ok());
    // Each call is held for a second, long enough for three calls started together to overlap; the
    // scripted ping keeps a real connection attempt out of the timing.
    ASSERT_EQ(m_core.configure({{"delaysMs", {{"HandlerUsable", 1000}}},
                                {"handlerUsable", {{"1", {{"ping", 5}}}}}}),
              "");
    std::vector<std::jthread> callers;
    for (int i = 0; i < 3; ++i) {
        callers.emplace_back([&] {
            // Request, reply and context belong to each thread; only the stub is shared, which
            // gRPC allows.
            x::api::HandlerUsableRequest request;
            *request.mutable_handler() = outbound("1", "127.0.0.1", 1);
            x::api::HandlerUsableResponse reply;
            EXPECT_TRUE(m_stub->HandlerUsable(callContext().get(), request, &reply).ok());
        });
    }
    // Destroying a jthread joins it, so all three calls have ended before the state is read.
    callers.clear();
    // Reads the highest number reached rather than the current one, which is why it can be checked
    // after the calls are over.
    EXPECT_EQ(m_core.state()["maxInFlight"]["HandlerUsable"], 3);
}

} // namespace
} // namespace devcore::tests
