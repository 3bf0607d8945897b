/*
 * Tests the traffic between the controller and a running core in both directions: messages pushed
 * by the core must reach their handlers, and database changes or updater notices must leave as
 * requests. A test usually connects first, causes one event through the stack or execSql, then
 * runs the event loop until the request counts kept at the core show the result. Where a count
 * must not grow, it is watched for a while, since a surplus request would only turn up later.
 */
#include "ControllerFixture.h"

#include "AppDatabase.h"

#include "TestSupport.h"
#include "RunTask.h"

#include <QJsonArray>

namespace core::testing {
namespace {

using engine::testing::holdsFor;
using engine::testing::processEventsUntil;
using engine::testing::reachesAndStays;

// Has to outlast two inserts and a database round trip, so that both changes fall while the first
// update is still held.
constexpr std::chrono::milliseconds kUpdateGeoDelay{300};

class CoreControllerStreamsTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // Rows the watched inserts refer to, there before the core starts.
        execSql(QStringLiteral("INSERT INTO atomic_ip_sets (name) VALUES ('test-ips');"
                               "INSERT INTO atomic_domain_sets (name) VALUES ('test-domains');"
                               "INSERT INTO app_sets (name) VALUES ('test-apps');"));
    }
    // Connected with the notification stream open at the core.
    void connectAndListen() {
        connect(settings::InboundMode::systemProxy);
        ASSERT_TRUE(waitForCommunicateStream());
        EXPECT_EQ(m_stack->devcore().count(QStringLiteral("Communicate")), 1);
    }
    // Every live-query rerun the changes so far caused has been delivered: the worker takes
    // jobs in order and hands their results back in order.
    void databaseCaughtUp() {
        engine::testing::runTask(m_database->run([](db::Connection&) {}));
        engine::testing::drainEvents();
    }
    // The geo snapshot that the last UpdateGeo carried.
    QString lastGeoSnapshot() const {
        // The requests are read as JSON, and the name of the first domain set identifies the
        // snapshot; tests compare it with the builder's snapshotName(). The result is a null
        // string while no update has been sent.
        const auto updates = m_stack->devcore().requests(QStringLiteral("UpdateGeo"));
        if (updates.isEmpty()) return {};
        return updates.back()[QStringLiteral("geo")][QStringLiteral("atomicDomainSets")][0][QStringLiteral("name")]
            .toString();
    }
};

TEST_F(CoreControllerStreamsTest, NotificationsReachTheirHandlers) {
    RecordingNodeReloader nodeList;
    m_controller->setNodeListController(&nodeList);
    connectAndListen();

    x::clientgrpc::CommunicateMessage message;
    message.mutable_handlererror()->set_tag("12");
    message.mutable_handlererror()->set_error("handshake failed");
    m_stack->devcore().pushCommunicate(message);
    // The same message object is refilled for each push. The checks below expect one error and one
    // reload from four pushes, so a push must carry only the member that was set last.
    message.mutable_handlerbeingused()->set_tag4("12");
    message.mutable_handlerbeingused()->set_tag6("13");
    m_stack->devcore().pushCommunicate(message);
    message.mutable_handlerupdated()->set_id(5);
    m_stack->devcore().pushCommunicate(message);
    message.mutable_subscriptionupdate();
    m_stack->devcore().pushCommunicate(message);

    // The stream keeps its order, so once the last message has been handled the three before it
    // have been too, and their results can be checked without further waiting.
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->subscriptions.changedNotices == 1; }));
    EXPECT_EQ(m_stack->handlerErrors.errors, QStringList{QStringLiteral("12: handshake failed")});
    EXPECT_EQ(nodeList.reloaded, QList<std::int64_t>{5});
    const auto used = m_controller->handlerBeingUsedStream().latest();
    ASSERT_TRUE(used.has_value());
    EXPECT_EQ(used->tag4(), "12");
    EXPECT_EQ(used->tag6(), "13");
    // The controller lives on until TearDown, while nodeList ends with this body, so the pointer
    // is taken back first.
    m_controller->setNodeListController(nullptr);
}

TEST_F(CoreControllerStreamsTest, ANewListenerGetsTheHandlerInUseAtOnce) {
    connectAndListen();
    x::clientgrpc::CommunicateMessage message;
    message.mutable_handlerbeingused()->set_tag4("7");
    m_stack->devcore().pushCommunicate(message);
    ASSERT_TRUE(processEventsUntil([this] { return m_controller->handlerBeingUsedStream().latest().has_value(); }));

    std::optional<std::string> received;
    // The message arrived before this subscription and no other follows, so only a replay of the
    // latest value can fill received. Were there none, the optional would stay empty and the
    // comparison would fail.
    auto subscription = m_controller->handlerBeingUsedStream().subscribe(
        [&](const x::clientgrpc::HandlerBeingUsed& used) { received = used.tag4(); });
    engine::testing::drainEvents();
    EXPECT_EQ(received, "7");
}

// The name does three jobs: it is the table announced as changed, the printed parameter and the
// suffix of the test's name. GoogleTest therefore needs it to be unique and made of letters,
// digits and underscores.
struct WatchedTableCase {
    const char* name;
    const char* insert;
};

void PrintTo(const WatchedTableCase& c, std::ostream* os) { *os << c.name; }

class WatchedTableChange : public CoreControllerStreamsTest, public ::testing::WithParamInterface<WatchedTableCase> {};

// The rows present when the watch begins send nothing; a change afterwards sends one update.
TEST_P(WatchedTableChange, SendsOneGeoUpdate) {
    connectAndListen();
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("UpdateGeo")), 0);
    execSql(QString::fromLatin1(GetParam().insert), QString::fromLatin1(GetParam().name));
    // Waiting for the count alone would pass before a duplicate request had time to arrive. The
    // comparison after it repeats the check so that a failure prints the actual count.
    EXPECT_TRUE(reachesAndStays([this] { return m_stack->devcore().count(QStringLiteral("UpdateGeo")) == 1; }));
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("UpdateGeo")), 1);
    // A refused update disconnects the tunnel, so still being connected shows that the core
    // accepted this one.
    EXPECT_EQ(m_tunnel->status(), YxStatus::connected);
}

// The rows for cidrs and apps name sets that the fixture's SetUp inserted. The column called set
// is quoted because SET is an SQL keyword, and x'' is an empty blob.
INSTANTIATE_TEST_SUITE_P(
    All, WatchedTableChange,
    ::testing::Values(
        WatchedTableCase{"atomic_domain_sets", "INSERT INTO atomic_domain_sets (name) VALUES ('more-domains')"},
        WatchedTableCase{"great_domain_sets", "INSERT INTO great_domain_sets (name, \"set\") VALUES ('great', x'')"},
        WatchedTableCase{"atomic_ip_sets", "INSERT INTO atomic_ip_sets (name) VALUES ('more-ips')"},
        WatchedTableCase{"great_ip_sets", "INSERT INTO great_ip_sets (name, great_ip_set_config) VALUES ('gi', x'')"},
        WatchedTableCase{"cidrs", "INSERT INTO cidrs (ip_set_name, cidr) VALUES ('test-ips', x'0a01')"},
        WatchedTableCase{"apps", "INSERT INTO apps (app_set_name, app_id) VALUES ('test-apps', x'0a01')"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreControllerStreamsTest, SingleDomainsAreNotAGeoUpdate) {
    connectAndListen();
    // The table is announced like the watched ones, so the silence checked below comes from the
    // controller's choice of tables and not from a missing notice.
    execSql(QStringLiteral("INSERT INTO geo_domains (geo_domain, domain_set_name) VALUES (x'', 'test-domains')"),
            QStringLiteral("geo_domains"));
    databaseCaughtUp();
    EXPECT_TRUE(holdsFor([this] { return m_stack->devcore().count(QStringLiteral("UpdateGeo")) == 0; }));
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("UpdateGeo")), 0);
}

// While one update is on its way, later changes wait and go out together, built after the
// last of them: one request at a time, and the newest snapshot lands last.
TEST_F(CoreControllerStreamsTest, GeoUpdatesAreOneAtATimeAndTheNewestLandsLast) {
    connectAndListen();
    m_stack->devcore().configure(QStringLiteral(R"({"delaysMs": {"UpdateGeo": %1}})").arg(kUpdateGeoDelay.count()));
    const auto insertCidr = [this](int n) {
        // The number fills the last hex digit, so 2 gives x'0a02'. It must stay a single digit: 10
        // would give x'0a010', an odd number of digits, which is no valid blob.
        execSql(QStringLiteral("INSERT INTO cidrs (ip_set_name, cidr) VALUES ('test-ips', x'0a0%1')").arg(n),
                QStringLiteral("cidrs"));
    };
    const auto updates = [this] { return m_stack->devcore().count(QStringLiteral("UpdateGeo")); };
    insertCidr(1);
    ASSERT_TRUE(processEventsUntil([&] { return updates() == 1; }));  // held at the core
    insertCidr(2);
    insertCidr(3);
    databaseCaughtUp();
    // Both go out in the one request after the first; a request of their own each would come
    // one delay later.
    EXPECT_TRUE(reachesAndStays([&] { return updates() == 2; }, kUpdateGeoDelay + engine::testing::kQuietWindow));
    // The builder is asked only now, after all three inserts, so a second request built before the
    // last insert would carry an older name and fail here.
    EXPECT_EQ(lastGeoSnapshot(), QString::fromStdString(engine::testing::runTask(m_builder->snapshotName())));
    EXPECT_EQ(updates(), 2);
    // Counts cannot show whether two requests overlapped; the highest number in flight at the core
    // can.
    EXPECT_EQ(m_stack->devcore().state()[QStringLiteral("maxInFlight")][QStringLiteral("UpdateGeo")].toInt(), 1);
}

// A change written while the core was connecting is in none of the watch's notices: the watch
// sends the rows it found once, and only when they differ from the started configuration's.
TEST_F(CoreControllerStreamsTest, AChangeMadeWhileConnectingReachesTheCoreOnce) {
    m_settings->setInboundMode(settings::InboundMode::systemProxy);
    // Holding the Start call keeps the tunnel in its connecting state long enough for the insert
    // below to fall into it.
    m_stack->devcore().configure(QStringLiteral(R"({"delaysMs": {"Start": 300}})"));
    // The connect helper would wait for the start to finish. A QCoro task begins running when it
    // is called, so it is kept here and awaited only after the insert.
    auto start = m_controller->startCore();
    ASSERT_TRUE(waitForStatus(YxStatus::connecting));
    execSql(QStringLiteral("INSERT INTO cidrs (ip_set_name, cidr) VALUES ('test-ips', x'0a09')"), QStringLiteral("cidrs"));
    EXPECT_EQ(failureOf(std::move(start)), QString());
    const auto updates = [this] { return m_stack->devcore().count(QStringLiteral("UpdateGeo")); };
    EXPECT_TRUE(reachesAndStays([&] { return updates() == 1; }));
    EXPECT_EQ(updates(), 1);
    EXPECT_EQ(lastGeoSnapshot(), QString::fromStdString(engine::testing::runTask(m_builder->snapshotName())));
}

TEST_F(CoreControllerStreamsTest, AnUnchangedStartSendsNoGeoUpdate) {
    connectAndListen();
    databaseCaughtUp();
    // Zero updates alone would also fit a watch that never looked. The build count below rules
    // that out: one build belongs to the start, so a second must come from the comparison.
    EXPECT_TRUE(holdsFor([this] { return m_stack->devcore().count(QStringLiteral("UpdateGeo")) == 0; }));
    EXPECT_GE(m_builder->builds, 2);  // the watch did build and compare
}

TEST_F(CoreControllerStreamsTest, AFailedGeoUpdateIsShownAndStopsTheCore) {
    connectAndListen();
    // The core answers each UpdateGeo with this error, and its message text has to come back as
    // the last line shown to the user.
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"UpdateGeo": {"code": "INVALID_ARGUMENT", "message": "unknown set"}}})"));
    execSql(QStringLiteral("INSERT INTO cidrs (ip_set_name, cidr) VALUES ('test-ips', x'0a01')"),
            QStringLiteral("cidrs"));
    ASSERT_TRUE(waitForStatus(YxStatus::disconnected));
    // One failure must give one message. The size is asserted first because the next lines read
    // element 0.
    ASSERT_EQ(m_stack->messages.shown.size(), 1);
    EXPECT_TRUE(m_stack->messages.shown[0].startsWith(QStringLiteral("Failed to update the routing rules; disconnected: ")));
    EXPECT_TRUE(m_stack->messages.shown[0].endsWith(QStringLiteral("\nDetails: unknown set")));
}

TEST_F(CoreControllerStreamsTest, AnUpdaterNoticeTellsTheCoreAboutChangedNodes) {
    m_stack->subscriptions.announceUpdate();  // disconnected: nothing goes out
    connectAndListen();
    m_stack->subscriptions.announceUpdate();
    // The total covers both notices, so a first one that was kept and sent after connecting would
    // make it 2.
    EXPECT_TRUE(
        reachesAndStays([this] { return m_stack->devcore().count(QStringLiteral("NotifyHandlerChange")) == 1; }));
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("NotifyHandlerChange")), 1);
}

} // namespace
} // namespace core::testing
