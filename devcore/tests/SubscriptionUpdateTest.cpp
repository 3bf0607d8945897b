/*
 * Runs UpdateSubscription against a temporary SQLite file and loopback servers, then reads the
 * rows back over a connection of its own. SetUp writes the schema before the core gets the file; a
 * test then seeds rows, builds a request whose handlers are the routes to fetch through, and
 * compares both the reply and the database. A fetch or a write that fails is reported inside the
 * reply while the call itself ends with OK. The last tests hold calls open with a configured delay
 * to examine deadlines and shutdown, and a few call the HTTP fetcher directly for its size, status
 * and redirect rules.
 */
#include "CoreFixture.h"
#include "FileDescriptor.h"
#include "HttpFetch.h"
#include "LoopbackHttpServer.h"
#include "LoopbackSocksServer.h"
#include "ShareLinkCases.h"
#include "TcpListener.h"
#include "TestSupport.h"

#include "x/proxy/proxy.pb.h"

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace devcore::tests {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The part after '#' becomes the tag of the stored node, which is how the tests tell the two
// apart.
const std::string kNodeA = "trojan://secret@127.0.0.1:8443#first";
const std::string kNodeB = "trojan://secret@127.0.0.1:8444#second";

struct CloseDb { void operator()(sqlite3* db) const { sqlite3_close_v2(db); } };
struct Finalize { void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); } };

// The test's own connection to the client's file, beside the core's.
class TestDb {
public:
    explicit TestDb(const std::string& path) {
        sqlite3* raw = nullptr;
        // SQLite usually hands back a handle even when opening fails, and that handle has to be
        // closed as well, so it is put under ownership before anything else is done.
        sqlite3_open(path.c_str(), &raw);
        m_db.reset(raw);
        // SQLite leaves foreign keys off on a new connection by default and the setting is not
        // stored in the file, so each TestDb has to switch them on.
        exec("PRAGMA foreign_keys = ON");
    }
    void exec(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, &error);
        // The message is copied because the assertion needs it after sqlite3_free; it is null when
        // the statement succeeded.
        const std::string text = error ? error : "";
        sqlite3_free(error);
        // A fatal assertion leaves only this function, so the calling test goes on with its next
        // line although it is marked as failed.
        ASSERT_EQ(rc, SQLITE_OK) << text << "\n" << sql;
    }
    // The first column of every row, as text.
    std::vector<std::string> column(const std::string& sql) {
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK) << sql;
        std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
        std::vector<std::string> values;
        // A statement that could not be prepared stays null; the loop is then skipped and the
        // result is an empty list beside the recorded failure.
        while (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
            // Read as a blob so that the serialized configurations keep their NUL bytes; SQLite
            // turns numbers into their text here. The length is asked for afterwards, once that
            // conversion is done, so that it fits the converted value.
            const auto* text = sqlite3_column_blob(statement.get(), 0);
            values.emplace_back(static_cast<const char*>(text),
                                static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
        }
        return values;
    }

private:
    std::unique_ptr<sqlite3, CloseDb> m_db;
};

// Takes connections into its backlog and never answers.
class SilentServer {
public:
    // The port is left at zero for the system to choose. There is no accept: the kernel completes
    // the handshake for the backlog by itself, so a client connects, sends its request and waits
    // for an answer that does not come.
    SilentServer() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket.get(), 8);
        // Only after bind is the chosen port known, so the address is read back from the socket.
        socklen_t length = sizeof address;
        ::getsockname(m_socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/sub"; }

private:
    FileDescriptor m_socket;
    std::uint16_t m_port = 0;
};

class SubscriptionUpdateTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // mkdtemp replaces the X characters in place, so it needs a writable string, which holds
        // the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "subs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_dbPath = (m_dir / "app.db").string();
        std::ifstream schemaFile(APP_SCHEMA_SQL);
        std::stringstream schema;
        schema << schemaFile.rdbuf();
        TestDb db(m_dbPath);
        db.exec(schema.str());
        // The tables must exist by now, as the core is given the path of this file when its server
        // starts.
        startApiServer(m_dbPath);
        m_stub = apiStub();
    }
    void TearDown() override {
        // The client's stub goes first, then the base class shuts the core down, and the folder is
        // removed last so that the database is not deleted under a running server.
        m_stub.reset();
        CoreFixture::TearDown();
        std::filesystem::remove_all(m_dir);
    }

    // Subscription 1 at linkA with nodes 10 and 11, 2 at linkB with node 20, and node 30 of
    // no subscription; nodes 10 and 20 are in a group and a selector, subscription 1 too.
    void seed(const std::string& linkA, const std::string& linkB) {
        // The times of 5 are marks: a test sees from them whether an update touched a
        // subscription. Parents are inserted before the relations that point at them, as foreign
        // keys are on. The links are pasted into the SQL text, so they may not contain a single
        // quote.
        TestDb db(m_dbPath);
        db.exec("INSERT INTO subscriptions (id, name, link, last_update, last_success_update) "
                "VALUES (1, 'a', '" + linkA + "', 5, 5), (2, 'b', '" + linkB + "', 5, 5);"
                "INSERT INTO outbound_handlers (id, selected, country_code, sni, server_ip, config, "
                "sub_id) VALUES (10, 1, 'de', '', '', x'', 1), (11, 0, '', '', '', x'', 1), "
                "(20, 0, '', '', '', x'', 2), (30, 0, '', '', '', x'', NULL);"
                "INSERT INTO outbound_handler_groups VALUES ('g');"
                "INSERT INTO outbound_handler_group_relations VALUES ('g', 10), ('g', 20);"
                "INSERT INTO handler_selectors VALUES ('s', x'');"
                "INSERT INTO selector_handler_relations VALUES ('s', 10), ('s', 20);"
                "INSERT INTO selector_subscription_relations VALUES ('s', 1);");
    }

    // Asks for one subscription, or for all of them without an id. The direct handler is the one
    // usable route, and the second handler is there to show that an entry without a protocol does
    // no harm.
    static x::api::UpdateSubscriptionRequest request(std::optional<int> id) {
        x::api::UpdateSubscriptionRequest request;
        if (id) request.set_id(*id);
        else request.set_all(true);
        auto* direct = request.add_handlers()->mutable_outbound();
        direct->set_tag("direct");
        direct->mutable_protocol()->PackFrom(x::proxy::FreedomConfig());
        request.add_handlers()->mutable_outbound()->set_tag("7");  // no protocol: passed over
        return request;
    }

    grpc::Status update(const x::api::UpdateSubscriptionRequest& request,
                        x::api::UpdateSubscriptionResponse& reply) {
        return m_stub->UpdateSubscription(callContext(std::chrono::seconds(20)).get(), request,
                                          &reply);
    }

    // Opens a connection for each call, so it sees what the core has committed so far. The ids
    // come back as text but in numeric order, because the sorting is done by the database.
    std::vector<std::string> ids(const std::string& where) {
        return TestDb(m_dbPath).column("SELECT id FROM outbound_handlers WHERE " + where +
                                       " ORDER BY id");
    }
    // Gives the last attempt first and the last success second. An id without a row makes at(0)
    // throw, which fails the test.
    std::vector<std::string> times(int id) {
        const auto key = std::to_string(id);
        TestDb db(m_dbPath);
        return {db.column("SELECT last_update FROM subscriptions WHERE id = " + key).at(0),
                db.column("SELECT last_success_update FROM subscriptions WHERE id = " + key).at(0)};
    }

    std::filesystem::path m_dir;
    std::string m_dbPath;
    std::unique_ptr<x::api::Api::Stub> m_stub;
};

TEST_F(SubscriptionUpdateTest, ReplacesOnlyThatSubscriptionsNodesAndTheirRelations) {
    // The first body is Base64 around the list of links and the second is plain text. Its third
    // line is no link, to see that one bad line does not spoil the rest.
    LoopbackHttpServer server({{"/a", base64Of(kNodeA + "\n" + kNodeB + "\nnot a link\n")},
                               {"/b", kNodeA + "\n"}});
    seed(server.url("/a"), server.url("/b"));

    x::api::UpdateSubscriptionResponse reply;
    ASSERT_TRUE(update(request(1), reply).ok());

    EXPECT_EQ(reply.success(), 1);
    EXPECT_EQ(reply.fail(), 0);
    EXPECT_EQ(reply.successnodes(), 2);
    EXPECT_THAT(reply.failednodes(), ElementsAre("not a link"));
    EXPECT_THAT(reply.errorreasons(), IsEmpty());

    const auto fresh = ids("sub_id = 1");
    ASSERT_THAT(fresh, SizeIs(2));
    // Seeded ids end at 30, so a higher one proves that a row was inserted and not reused. The old
    // rows had no link in their empty configurations that could match.
    EXPECT_GT(std::stoll(fresh[0]), 30);  // new rows, not the old ids
    EXPECT_THAT(ids("sub_id = 2"), ElementsAre("20"));
    EXPECT_THAT(ids("sub_id IS NULL"), ElementsAre("30"));

    TestDb db(m_dbPath);
    // Node 10 went away with its relations, while node 20 belongs to the other subscription and
    // keeps both of its own.
    EXPECT_THAT(db.column("SELECT handler_id FROM outbound_handler_group_relations"),
                ElementsAre("20"));
    EXPECT_THAT(db.column("SELECT handler_id FROM selector_handler_relations"), ElementsAre("20"));
    // The relation to the subscription itself survives, since the subscription keeps its row and
    // only its nodes are replaced.
    EXPECT_THAT(db.column("SELECT subscription_id FROM selector_subscription_relations"),
                ElementsAre("1"));
    // A fresh row is neither selected nor tested and has three empty texts, which gives "0", "0"
    // and "[]". In SQL, joining with a NULL gives NULL, so the expected text also shows that none
    // of these columns is NULL.
    EXPECT_THAT(db.column("SELECT selected || ok || '[' || country_code || sni || server_ip || ']' "
                          "FROM outbound_handlers WHERE sub_id = 1"),
                ElementsAre("00[]", "00[]"));

    std::vector<std::string> tags;
    for (const auto& blob :
         db.column("SELECT config FROM outbound_handlers WHERE sub_id = 1 ORDER BY id")) {
        x::HandlerConfig config;
        ASSERT_TRUE(config.ParseFromString(blob));
        tags.push_back(config.outbound().tag());
    }
    EXPECT_THAT(tags, ElementsAre("first", "second"));

    const auto updated = times(1);
    // A present-day time in seconds lies between the two bounds; in milliseconds it would be about
    // 1,700,000,000,000 and break the upper one.
    EXPECT_GT(std::stoll(updated[0]), 1'600'000'000);  // seconds, not milliseconds
    EXPECT_LT(std::stoll(updated[0]), 100'000'000'000);
    EXPECT_EQ(updated[0], updated[1]);
    EXPECT_THAT(times(2), ElementsAre("5", "5"));
}

// A second update keeps the rows whose link is unchanged, with all the client wrote to them,
// adds the new link and removes the gone one with its relations; a link twice keeps two rows.
TEST_F(SubscriptionUpdateTest, AnUpdateKeepsTheRowsOfUnchangedLinks) {
    const std::string nodeC = "trojan://secret@127.0.0.1:8445#third";
    // The first list is A, B, A and the second is A, C, A. The repeated link checks that old rows
    // are matched one for one and not merged.
    LoopbackHttpServer server({{"/a", kNodeA + "\n" + kNodeB + "\n" + kNodeA + "\n"},
                               {"/a2", kNodeA + "\n" + nodeC + "\n" + kNodeA + "\n"},
                               {"/b", kNodeB + "\n"}});
    seed(server.url("/a"), server.url("/b"));
    x::api::UpdateSubscriptionResponse reply;
    ASSERT_TRUE(update(request(std::nullopt), reply).ok());
    const auto first = ids("sub_id = 1");
    ASSERT_THAT(first, SizeIs(3));
    // Rows are inserted in the order of the list, so the ids in ascending order belong to A, B and
    // the second A.
    const std::string a1 = first[0], b = first[1], a2 = first[2];
    const std::string otherB = ids("sub_id = 2").at(0);
    TestDb db(m_dbPath);
    // Stands for what a client writes between two updates. The kept rows a1 and a2 each get one
    // relation, in different tables, and b gets one in both, so that after the update each table
    // should hold exactly one row.
    db.exec("UPDATE outbound_handlers SET selected = 1, ok = 1, ping = 80, country_code = 'jp' WHERE id IN (" +
            a1 + ", " + b + ");"
            "INSERT INTO outbound_handler_group_relations VALUES ('g', " + a2 + "), ('g', " + b + ");"
            "INSERT INTO selector_handler_relations VALUES ('s', " + a1 + "), ('s', " + b + ");"
            "UPDATE subscriptions SET link = '" + server.url("/a2") + "' WHERE id = 1");

    reply.Clear();
    ASSERT_TRUE(update(request(1), reply).ok());

    // The count covers the nodes in the fetched list, two kept and one new, and not just the rows
    // inserted.
    EXPECT_EQ(reply.successnodes(), 3);
    const auto second = ids("sub_id = 1");
    ASSERT_THAT(second, SizeIs(3));
    EXPECT_EQ(second[0], a1);
    EXPECT_EQ(second[1], a2);
    EXPECT_GT(std::stoll(second[2]), std::stoll(a2));  // the new link's row
    // The four values joined: selected 1, ok 1, ping 80 and country jp. A row that had been
    // deleted and written again would have lost them.
    EXPECT_THAT(db.column("SELECT selected || ok || ping || country_code FROM outbound_handlers WHERE id = " + a1),
                ElementsAre("1180jp"));
    EXPECT_THAT(db.column("SELECT handler_id FROM outbound_handler_group_relations ORDER BY handler_id"),
                ElementsAre(a2));
    EXPECT_THAT(db.column("SELECT handler_id FROM selector_handler_relations ORDER BY handler_id"),
                ElementsAre(a1));
    EXPECT_THAT(ids("sub_id = 2"), ElementsAre(otherB));  // the same link in another subscription
}

// The update is one transaction: when a write fails, every row stays as it was.
// The update writes "third", then "fourth" is refused: none of it stays.
TEST_F(SubscriptionUpdateTest, AFailedWriteChangesNoRow) {
    LoopbackHttpServer server({{"/a", kNodeA + "\n" + kNodeB + "\n"},
                               {"/a2", kNodeA + "\ntrojan://secret@127.0.0.1:8445#third\n"
                                                "trojan://secret@127.0.0.1:8446#fourth\n"}});
    seed(server.url("/a"), server.url("/unused"));
    x::api::UpdateSubscriptionResponse reply;
    ASSERT_TRUE(update(request(1), reply).ok());
    const auto before = ids("sub_id = 1");
    ASSERT_EQ(before.size(), 2u);
    TestDb db(m_dbPath);
    // The trigger counts the rows before each insert. At "third" there are two, A and B, and it
    // passes; at "fourth" there are three and it aborts. This relies on B still being there during
    // the inserts: were the gone rows deleted first, the count would reach only two and nothing
    // would be refused.
    db.exec("UPDATE subscriptions SET link = '" + server.url("/a2") + "' WHERE id = 1;"
            "CREATE TRIGGER refuse BEFORE INSERT ON outbound_handlers "
            "WHEN (SELECT count(*) FROM outbound_handlers WHERE sub_id = 1) >= 3 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    reply.Clear();
    ASSERT_TRUE(update(request(1), reply).ok());

    EXPECT_EQ(reply.fail(), 1);
    // Reasons are keyed by the subscription's link, here the new one.
    EXPECT_THAT(reply.errorreasons().at(server.url("/a2")), HasSubstr("refused"));
    // The same two ids mean that "third" was rolled back and that B, whose link is gone from the
    // list, was not removed either.
    EXPECT_EQ(ids("sub_id = 1"), before);
}

TEST_F(SubscriptionUpdateTest, AllUpdatesEverySubscriptionAndJournalsTheHandlers) {
    LoopbackHttpServer server({{"/a", kNodeA + "\nbad a\n"}, {"/b", "bad b\n" + kNodeA + "\n" + kNodeB + "\nbad c\n"}});
    seed(server.url("/a"), server.url("/b"));

    x::api::UpdateSubscriptionResponse reply;
    ASSERT_TRUE(update(request(std::nullopt), reply).ok());

    EXPECT_EQ(reply.success(), 2);
    // One node from the first list and two from the second.
    EXPECT_EQ(reply.successnodes(), 3);
    // Bad lines are gathered over all subscriptions, in their order and within each in the order
    // of the lines.
    EXPECT_THAT(reply.failednodes(), ElementsAre("bad a", "bad b", "bad c"));
    EXPECT_THAT(ids("sub_id = 1"), SizeIs(1));
    EXPECT_THAT(ids("sub_id = 2"), SizeIs(2));
    const auto entry = m_core.journal().back();
    EXPECT_EQ(entry["name"], "UpdateSubscription");
    // The journal has the request as it was received, so the handler that was passed over is
    // listed too.
    ASSERT_EQ(entry["request"]["handlers"].size(), 2u);
    EXPECT_EQ(entry["request"]["handlers"][0]["outbound"]["tag"], "direct");
}

// Each way a fetch can fail keeps the old rows and counts the subscription as failed.
TEST_F(SubscriptionUpdateTest, AFailedFetchKeepsTheOldNodes) {
    // Cuts the wait in the case of the silent server to half a second; the other cases end by
    // themselves.
    ASSERT_EQ(m_core.configure({{"subscriptionTimeoutMs", 500}}), "");
    SilentServer silent;
    LoopbackHttpServer server({{"/error-page", "<html><body>Service unavailable</body></html>\n"},
                               {"/empty", ""}},
                              {{"/to-file", "file:///etc/passwd"},
                               {"/to-ftp", "ftp://127.0.0.1/sub"},
                               {"/loop", "/loop"}});
    struct Case {
        const char* name;
        std::string link;
        std::string reason;
    };
    // Each case pairs a link with a piece of the expected reason. Redirects to other schemes are
    // refused just like a link that has such a scheme to begin with, and a page with status 200
    // but without any node counts as a failure.
    const std::vector<Case> cases = {
        {"error_page_with_200", server.url("/error-page"), "no node"},
        {"empty_body", server.url("/empty"), "no node"},
        {"not_found", server.url("/missing"), "HTTP 404"},
        {"hang", silent.url(), "timed out"},
        {"redirect_to_file", server.url("/to-file"), "not file:"},
        {"redirect_to_ftp", server.url("/to-ftp"), "not ftp:"},
        {"redirect_loop", server.url("/loop"), "too many redirects"},
        {"file_link", "file:///etc/passwd", "not file:"},
        {"unparsable_link_with_a_token", "http://[::1/sub?token=s3cret", "invalid URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one file, so it is emptied before each seeding. The relation tables are
        // not named: their rows go with the parents through the foreign keys, otherwise the
        // relations checked below would pile up from case to case.
        TestDb(m_dbPath).exec("DELETE FROM subscriptions; DELETE FROM outbound_handlers;"
                              "DELETE FROM outbound_handler_groups; DELETE FROM handler_selectors;");
        seed(c.link, server.url("/unused"));

        x::api::UpdateSubscriptionResponse reply;
        ASSERT_TRUE(update(request(1), reply).ok());

        EXPECT_EQ(reply.success(), 0);
        EXPECT_EQ(reply.fail(), 1);
        // Checked before the lookups below, since at() does not return for a key that is absent.
        ASSERT_EQ(reply.errorreasons().count(c.link), 1u);
        EXPECT_THAT(reply.errorreasons().at(c.link), HasSubstr(c.reason));
        // The one route tried goes unnamed, and the address, which may hold a token, is not repeated.
        EXPECT_THAT(reply.errorreasons().at(c.link), ::testing::Not(HasSubstr("direct:")));
        EXPECT_THAT(reply.errorreasons().at(c.link), ::testing::Not(HasSubstr("s3cret")));
        // The old nodes stay with their ids, so an outage on the provider's side does not leave
        // the user without any.
        EXPECT_THAT(ids("sub_id = 1"), ElementsAre("10", "11"));
        EXPECT_THAT(TestDb(m_dbPath).column("SELECT handler_id FROM outbound_handler_group_relations"),
                    ElementsAre("10", "20"));
        const auto updated = times(1);
        EXPECT_NE(updated[0], "5");  // the attempt is recorded
        EXPECT_EQ(updated[1], "5");  // the last success is not
    }
}

// Builds a handler that the core can use as a route: address and port on the outbound, user and
// password in the SOCKS settings packed as its protocol.
x::HandlerConfig socksNode(const std::string& tag, std::uint16_t port, const std::string& user,
                           const std::string& password) {
    x::HandlerConfig handler;
    auto* node = handler.mutable_outbound();
    node->set_tag(tag);
    node->set_address("127.0.0.1");
    node->set_port(port);
    x::proxy::SocksClientConfig socks;
    socks.set_name(user);
    socks.set_password(password);
    node->mutable_protocol()->PackFrom(socks);
    return handler;
}

// Any address is fetched, also through a SOCKS5 node of the request, which resolves the name
// itself; a request of nodes only does without direct.
TEST_F(SubscriptionUpdateTest, FetchesAnyAddressThroughASocksNode) {
    LoopbackHttpServer server({{"/sub", kNodeA + "\n"}});
    // The proxy passes every connection on to the given port, whatever target the client names, so
    // an address that leads nowhere by itself can still be served.
    LoopbackSocksServer proxy(server.port(), "bob", "pw");
    seed("http://sub.example/sub", server.url("/unused"));
    // Built by hand because request() would add the direct route, which must be absent here.
    x::api::UpdateSubscriptionRequest nodesOnly;
    nodesOnly.set_id(1);
    *nodesOnly.add_handlers() = socksNode("5", proxy.port(), "bob", "pw");

    x::api::UpdateSubscriptionResponse reply;
    ASSERT_TRUE(update(nodesOnly, reply).ok());

    EXPECT_EQ(reply.success(), 1) << reply.DebugString();
    // The proxy was given the name and not an address, so the lookup was left to it. Port 80
    // follows from the http scheme.
    EXPECT_THAT(proxy.connects(), ElementsAre("sub.example:80"));
    EXPECT_THAT(ids("sub_id = 1"), SizeIs(1));
}

// Direct first, as the request lists it; a node curl cannot go through is passed over, and when
// every route fails the reason names each.
TEST_F(SubscriptionUpdateTest, TriesTheRoutesInTheRequestsOrder) {
    LoopbackHttpServer server({{"/sub", kNodeA + "\n"}});
    LoopbackSocksServer proxy(server.port(), "bob", "pw");
    const std::string unreachable = "http://127.0.0.1:1/sub";  // nothing listens there
    seed(unreachable, server.url("/unused"));
    // The routes are now direct, "7" without a protocol, "6" as a trojan node, "8" with a wrong
    // password and "9" with the right one. Direct and "8" fail, "7" and "6" are passed over, and
    // "9" delivers the list.
    x::api::UpdateSubscriptionRequest routes = request(1);
    x::HandlerConfig trojan;
    trojan.mutable_outbound()->set_tag("6");
    trojan.mutable_outbound()->mutable_protocol()->PackFrom(x::proxy::TrojanClientConfig());
    *routes.add_handlers() = trojan;
    *routes.add_handlers() = socksNode("8", proxy.port(), "bob", "wrong");
    *routes.add_handlers() = socksNode("9", proxy.port(), "bob", "pw");

    x::api::UpdateSubscriptionResponse reply;
    ASSERT_TRUE(update(routes, reply).ok());
    EXPECT_EQ(reply.success(), 1) << reply.DebugString();
    // The attempt with the wrong password is turned away before it names a target, so only the
    // connection of "9" is on record.
    EXPECT_THAT(proxy.connects(), SizeIs(1));

    // Takes away "9", the one route that works, so that the same request now runs through to its
    // end and fails.
    routes.mutable_handlers()->RemoveLast();
    reply.Clear();
    ASSERT_TRUE(update(routes, reply).ok());
    EXPECT_EQ(reply.fail(), 1);
    const std::string reason = reply.errorreasons().at(unreachable);
    // The failed routes are joined with "; " and each has its tag in front. A node that was passed
    // over was not tried, so it is not named.
    EXPECT_THAT(reason, HasSubstr("direct: "));
    EXPECT_THAT(reason, HasSubstr("; 8: "));
    EXPECT_THAT(reason, ::testing::Not(HasSubstr("6: ")));
}

TEST(HttpFetchCap, ABodyPastTheCapEndsTheFetch) {
    LoopbackHttpServer server({{"/big", std::string(4096, 'x')}});
    // The cap is the largest size still accepted: 4096 bytes pass with a cap of 4096 and fail with
    // 4095.
    EXPECT_EQ(HttpFetch::get(server.url("/big"), {.timeout = std::chrono::seconds(5), .maxBytes = 4096}).size(), 4096u);
    try {
        HttpFetch::get(server.url("/big"), {.timeout = std::chrono::seconds(5), .maxBytes = 4095});
        ADD_FAILURE() << "no error past the cap";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("larger than 4095 bytes"));
    }
}

// An error reply ends the fetch as soon as its status is in: its page (here one that never ends)
// is not read, and the reason is the status, not the size.
TEST(HttpFetchCap, AnErrorStatusEndsTheFetchAtOnceAndIsNamed) {
    // The first page is 256 KiB, far above the cap of 4096 below, so a fetcher that read it would
    // complain about the size. The second is short, to show that the status is reported in the
    // same way when the cap plays no part.
    const LoopbackHttpServer server({{"/broken", std::string(256 * 1024, 'e')}, {"/gone", "not here"}}, {},
                                    {{"/broken", 500}, {"/gone", 410}});
    for (const auto& [path, reason] : {std::pair{"/broken", "HTTP 500"}, std::pair{"/gone", "HTTP 410"}}) {
        SCOPED_TRACE(path);
        try {
            HttpFetch::get(server.url(path), {.timeout = std::chrono::seconds(30), .maxBytes = 4096});
            ADD_FAILURE() << "the fetch succeeded";
        } catch (const std::runtime_error& e) {
            // Compared as a whole, so nothing from the page or the address may be added to the
            // reason.
            EXPECT_EQ(std::string(e.what()), reason);
        }
    }
}

// The one step refused is from https to plain http, even on the same host, because the address and
// any token in it would then travel unencrypted. Going up to https and changing the host are both
// allowed, and the scheme is recognised in capitals as well. No server is needed, as the rule is a
// function of the two addresses.
TEST(HttpFetchRedirects, HttpsIsNeverFollowedToPlainHttp) {
    const struct {
        const char* from;
        const char* to;
        bool followed;
    } cases[] = {
        {"https://a.example/sub?token=1", "http://a.example/sub?token=1", false},
        {"HTTPS://a.example/sub", "http://b.example/", false},
        {"https://a.example/sub", "https://b.example/sub", true},
        {"http://a.example/sub", "https://a.example/sub", true},
        {"http://a.example/sub", "http://b.example/sub", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(HttpFetch::isRedirectFollowed(c.from, c.to), c.followed);
    }
}

TEST_F(SubscriptionUpdateTest, RefusesARequestWithoutHandlers) {
    LoopbackHttpServer server({{"/a", kNodeA + "\n"}});
    seed(server.url("/a"), server.url("/b"));
    // Without handlers there is no route, not even the direct one, so the whole call is refused
    // with a status instead of counting a failed subscription.
    x::api::UpdateSubscriptionRequest bare;
    bare.set_id(1);
    x::api::UpdateSubscriptionResponse reply;
    EXPECT_EQ(update(bare, reply).error_code(), grpc::StatusCode::FAILED_PRECONDITION);
    EXPECT_THAT(ids("sub_id = 1"), ElementsAre("10", "11"));
}

TEST_F(SubscriptionUpdateTest, AnUnknownIdUpdatesNothing) {
    LoopbackHttpServer server({{"/a", kNodeA + "\n"}});
    seed(server.url("/a"), server.url("/b"));
    x::api::UpdateSubscriptionResponse reply;
    ASSERT_TRUE(update(request(99), reply).ok());
    // An id without a subscription is neither a success nor a failure, and the call still ends
    // with OK.
    EXPECT_EQ(reply.success() + reply.fail(), 0);
    EXPECT_THAT(ids("sub_id = 1"), ElementsAre("10", "11"));
}

// The calls are served off the server's own threads: they run at once, one the client gives up
// on leaves the core then and not when its wait ends, and the server takes the next call.
TEST_F(SubscriptionUpdateTest, CallsRunAtOnceAndOneTheClientGivesUpOnEndsThen) {
    LoopbackHttpServer server({{"/a", kNodeA + "\n"}});
    seed(server.url("/a"), server.url("/b"));
    // The delay of 60 seconds is far longer than the two second deadline of the calls, so it is
    // the client that gives up.
    ASSERT_EQ(m_core.configure({{"delaysMs", {{"UpdateSubscription", 60000}}}}), "");
    // Sized before the threads start, because each of them writes to an element by reference and
    // the vector must not move.
    std::vector<grpc::StatusCode> codes(2);
    {
        // The threads are joined at the end of this block, so both codes are written before they
        // are read below.
        std::vector<std::jthread> callers;
        for (grpc::StatusCode& code : codes)
            callers.emplace_back([&] {
                x::api::UpdateSubscriptionResponse reply;
                code = m_stub->UpdateSubscription(callContext(std::chrono::seconds(2)).get(), request(1), &reply)
                           .error_code();
            });
    }
    EXPECT_THAT(codes, Each(grpc::StatusCode::DEADLINE_EXCEEDED));
    // Both calls were in the core at the same time; had they been served one after the other, the
    // highest count would be 1.
    EXPECT_EQ(m_core.state()["maxInFlight"]["UpdateSubscription"], 2);
    // The calls must leave the core soon after the client's deadline and not after the full delay.
    // A missing entry is read as 0.
    EXPECT_TRUE(engine::testing::processEventsUntil(
        [&] { return m_core.state()["inFlight"].value("UpdateSubscription", 0) == 0; }));

    ASSERT_EQ(m_core.configure({{"delaysMs", {{"UpdateSubscription", 0}}}}), "");
    x::api::UpdateSubscriptionResponse reply;
    ASSERT_TRUE(update(request(1), reply).ok());
    EXPECT_EQ(reply.successnodes(), 1);
}

TEST_F(SubscriptionUpdateTest, StopApiServerEndsAWaitingCallAndFreesThePort) {
    ASSERT_EQ(m_core.configure({{"delaysMs", {{"UpdateSubscription", 60000}}}}), "");
    // Declared before the thread that writes to it, so that the thread is joined first even when
    // an assertion ends the test early.
    std::optional<grpc::Status> slow;
    std::jthread caller([&] {
        x::api::UpdateSubscriptionResponse reply;
        slow = update(request(1), reply);
    });
    // Waits until the call has arrived in the core. Stopping sooner could refuse it at the door,
    // and the test would not show what happens to a waiting one.
    ASSERT_TRUE(engine::testing::processEventsUntil(
        [&] { return m_core.state()["inFlight"].value("UpdateSubscription", 0) == 1; }));

    EXPECT_EQ(m_core.stopApiServer(), "");
    // The result belongs to the other thread until it has been joined.
    caller.join();
    ASSERT_TRUE(slow.has_value());
    EXPECT_FALSE(slow->ok());
    // Listening on the same port succeeds only when the stopped server has let go of it.
    EXPECT_NO_THROW(TcpListener("127.0.0.1", m_apiPort));
}

} // namespace
} // namespace devcore::tests
