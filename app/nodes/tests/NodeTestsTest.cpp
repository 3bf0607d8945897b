/*
 * Runs the usability tests, speed tests and country lookups of NodeTests against a development
 * core that answers from scripts. A test typically stores nodes, scripts answers by node id or
 * address, runs a task to its end, flushes the queued results and compares the shown rows with the
 * stored ones. The flush matters because a task may end before its results are written. Where the
 * order of events counts, Started keeps a task running while the test acts, and scripted delays
 * decide which answer comes first. The mark histories of the fake host show how many publications
 * a change took.
 */
#include "NodeTestRig.h"

#include "CapturedLog.h"
#include "OutboundForm.h"
#include "SettingsStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>

#include <chrono>
#include <map>

namespace nodes::testing {
namespace {

using namespace std::chrono_literals;
using engine::testing::runTask;

QJsonObject scripts(const char* key, const QJsonObject& byTag) { return {{QString::fromLatin1(key), byTag}}; }

// A ping of 0 stands for a node that was reached but is unusable. The delay holds the answer back,
// which the tests use to fix the order of answers or to keep calls overlapping.
QJsonObject usableAnswer(int ping, const QString& ip, int delayMs = 0) {
    return {{QStringLiteral("ping"), ping}, {QStringLiteral("ip"), ip}, {QStringLiteral("delayMs"), delayMs}};
}

QJsonObject coreError(const QString& message) {
    return {{QStringLiteral("code"), QStringLiteral("UNAVAILABLE")}, {QStringLiteral("message"), message}};
}

// The core is asked about a node under its row id and not under its name, so scripts and recorded
// calls are matched by this text.
QString tagOf(const db::OutboundHandler& row) { return QString::number(row.id); }

class NodeTestsTest : public NodeTestRig {
protected:
    // Writes straight to the repository, so the shown list lags behind until showStoredNodes is
    // called. An empty country leaves the stored code as it is.
    void setResults(std::int64_t id, std::int64_t ok, std::int64_t ping, double speed, const QString& country = {}) {
        db::HandlerChanges changes;
        changes.ok = ok;
        changes.ping = ping;
        changes.speed = speed;
        if (!country.isEmpty()) changes.countryCode = country;
        runTask(m_repository->updateHandler(id, changes));
    }
    int calls(const char* name) const { return m_stack->devcore().count(QString::fromLatin1(name)); }
};

// Usability test answers -------------------------------------------------------------------

struct UsabilityCase {
    const char* name;
    std::optional<int> ping;  // none: the call fails
    // After the test: 1 is usable, -1 unusable, 0 untested.
    std::int64_t ok;
    std::int64_t storedPing;
    double speed;
    QString ip;
};

class UsabilityAnswer : public NodeTestsTest, public ::testing::WithParamInterface<UsabilityCase> {};

TEST_P(UsabilityAnswer, IsShownAndStored) {
    const UsabilityCase& c = GetParam();
    const auto row = storeNodes(1).front();
    // Neither ok 2 nor ping 55 is among the expected results, so a value left over from before the
    // test would be noticed.
    setResults(row.id, 2, 55, 35.2);
    showStoredNodes();
    script(scripts("handlerUsable",
                   {{tagOf(row), c.ping ? usableAnswer(*c.ping, QStringLiteral("203.0.113.9"))
                                        : QJsonObject{{QStringLiteral("error"), coreError(QStringLiteral("no route"))}}}}));
    engine::testing::CapturedLog log;

    runTask(m_tests->testNodes(std::nullopt));
    flushResults();

    const auto shown = m_host->row(row.id);
    const auto stored = this->stored(row.id);
    // The list and the database are updated along separate paths, so both must arrive at the same
    // result.
    for (const db::OutboundHandler& r : {shown->handler, *stored}) {
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.ping, c.storedPing);
        EXPECT_DOUBLE_EQ(r.speed, c.speed);
    }
    EXPECT_EQ(stored->serverIp, c.ip);
    EXPECT_FALSE(shown->handler.isUsabilityTesting);
    EXPECT_FALSE(m_tests->isUsabilityTesting(row.id));
    EXPECT_EQ(log.contains("statusTest error: no route"), !c.ping) << log.text();
    const auto testTime = queryInt(QStringLiteral("SELECT ping_test_time FROM outbound_handlers WHERE id = %1").arg(row.id));
    if (c.ping) {
        // Stored in whole seconds; the margin of 60 leaves room for a slow run. A failed call is
        // not checked for a time.
        EXPECT_GE(testTime, QDateTime::currentSecsSinceEpoch() - 60);
    }
}

// The three outcomes differ in what they keep. A positive ping keeps the earlier speed of 35.2; a
// ping of 0 clears the speed but still stores the address; a failed call puts the node back to
// untested with no address.
INSTANTIATE_TEST_SUITE_P(
    All, UsabilityAnswer,
    ::testing::Values(UsabilityCase{"usable_keeps_speed", 120, 1, 120, 35.2, QStringLiteral("203.0.113.9")},
                      UsabilityCase{"ping_zero_is_unusable", 0, -1, 0, 0.0, QStringLiteral("203.0.113.9")},
                      UsabilityCase{"failed_call_resets", std::nullopt, 0, 0, 0.0, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTestsTest, AnEmptyTableSendsNothingAndEndsAtOnce) {
    runTask(m_tests->testNodes(std::nullopt));
    runTask(m_tests->speedTestNodes(std::nullopt));
    EXPECT_EQ(calls("HandlerUsable"), 0);
    EXPECT_EQ(calls("SpeedTest"), 0);
    // With no rows to test there is not even an empty publication.
    EXPECT_TRUE(m_host->usabilityMarks.empty());
}

TEST_F(NodeTestsTest, OnlyTheNamedRowsAreTestedAndMarked) {
    const auto rows = storeNodes(3);
    script(scripts("handlerUsable", {{tagOf(rows[1]), usableAnswer(30, QStringLiteral("192.0.2.1"))}}));

    Started test(m_tests->testNodes(shownRows({rows[1]})));
    // Valid before any event has been processed: the task runs to its first suspension while
    // Started is built, and the marks are published by then.
    EXPECT_EQ(m_host->usabilityMarks.front(), std::set<std::int64_t>{rows[1].id});
    test.finish();
    EXPECT_EQ(usableCallTags(), QStringList{tagOf(rows[1])});
    EXPECT_EQ(m_host->row(rows[0].id)->handler.ok, 0);
    EXPECT_EQ(m_host->row(rows[1].id)->handler.ok, 1);
}

// Nodes typed into the form keep their port as a range (and the single port at 0): the core's own
// probe, unscripted, reaches the first port of the range, for usability and for speed.
TEST_F(NodeTestsTest, ANodeFromTheFormIsProbedAtItsPortRange) {
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    // Opened while the first server still holds its port, so the two ports differ. Closing it then
    // leaves a port number where nothing listens.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    QList<db::OutboundHandler> typed;
    // One port is typed as a single number and the other as a range of one, "p-p". Both must end
    // up as one range with the single port at 0, which the assertions below check before any probe
    // runs.
    for (const auto& [name, port] : {std::pair{"open", QString::number(listening.serverPort())},
                                     std::pair{"closed", QStringLiteral("%1-%2").arg(closedPort).arg(closedPort)}}) {
        OutboundForm form;
        form.setName(QString::fromLatin1(name));
        form.setAddress(QStringLiteral("127.0.0.1"));
        form.setPort(port);
        form.vmess().setUuid(QStringLiteral("b831381d-6324-4d53-ad4f-8cda48b30811"));
        ASSERT_TRUE(form.validate(settings::AppLocalizations(settings::Language::en)).isEmpty());
        x::HandlerConfig config;
        *config.mutable_outbound() = form.buildOutboundConfig();
        ASSERT_EQ(config.outbound().port(), 0u);
        ASSERT_EQ(config.outbound().ports_size(), 1);
        typed.push_back(db::newOutboundHandler(std::move(config)));
    }
    runTask(m_repository->addHandlersToGroup(std::move(typed), QStringLiteral("default")));
    showStoredNodes();
    const auto rows = runTask(m_repository->getHandlers());
    ASSERT_EQ(rows.size(), 2);
    // The nodes are told apart by tag, so the test does not depend on the order in which the
    // repository returns them.
    const auto& open = rows[0].config.outbound().tag() == "open" ? rows[0] : rows[1];
    const auto& shut = &open == &rows[0] ? rows[1] : rows[0];

    runTask(m_tests->testNodes(std::nullopt));
    flushResults();
    EXPECT_EQ(stored(open.id)->ok, 1);
    EXPECT_GT(stored(open.id)->ping, 0);
    EXPECT_EQ(stored(open.id)->serverIp, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(stored(shut.id)->ok, -1);

    runTask(m_tests->speedTestNodes(std::nullopt));
    flushResults();
    EXPECT_GT(stored(open.id)->speed, 0.0);
    EXPECT_EQ(stored(open.id)->ok, 1);
    // The speed test must not lift the closed node out of the unusable state that the usability
    // test gave it.
    EXPECT_EQ(stored(shut.id)->speed, 0.0);
    EXPECT_EQ(stored(shut.id)->ok, -1);
}

// Two tests of one node: only the newer one counts --------------------------------------

// The shown row as a test sent at another time would carry it: the core answers by address, so
// each test's call gets its own script while the row id stays.
NodeRows atAddress(const NodeRowPtr& row, const char* address) {
    // Works on a copy, so the row in the shown list keeps its own address.
    db::OutboundHandler handler = row->handler;
    handler.config.mutable_outbound()->set_address(address);
    return {makeNodeRow(std::move(handler))};
}

QJsonObject byAddress(const char* address, int ping, const QString& ip, int delayMs) {
    // The key is address and port together; the nodes made by storeNodes all use port 1.
    return scripts("handlerUsable", {{QString::fromLatin1(address) + QStringLiteral(":1"), usableAnswer(ping, ip, delayMs)}});
}

TEST_F(NodeTestsTest, AnOlderAnswerArrivingLastIsDropped) {
    const auto row = storeNodes(1).front();
    const auto shown = m_host->row(row.id);
    script(byAddress("127.0.0.2", 111, QStringLiteral("192.0.2.1"), 1000));
    // The test needs both scripts in force at once: the first makes the older test wait 1000 ms,
    // while the second answers the newer one without delay.
    script(byAddress("127.0.0.3", 222, QStringLiteral("192.0.2.2"), 0));
    Started older(m_tests->testNodes(atAddress(shown, "127.0.0.2")));
    Started newer(m_tests->testNodes(atAddress(shown, "127.0.0.3")));
    newer.finish();
    // Makes sure the order is the intended one. Had the older test ended already, the checks below
    // would prove nothing about a late answer.
    ASSERT_FALSE(older.isDone());

    older.finish();
    flushResults();
    // The older test's 111 arrived last and must leave no trace, neither here nor in the stored
    // row and its address.
    EXPECT_EQ(m_host->row(row.id)->handler.ping, 222);
    EXPECT_EQ(stored(row.id)->ping, 222);
    EXPECT_EQ(stored(row.id)->serverIp, QStringLiteral("192.0.2.2"));
}

// The program's end while a test of many nodes waits in the pool: the queued tests end without a
// call, a log line or a write each, so their nodes keep the speed they had.
TEST_F(NodeTestsTest, TestsQueuedAtTheProgramsEndEndWithoutALineOrAWriteEach) {
    const auto rows = storeNodes(100);
    for (const auto& row : rows) setResults(row.id, 2, 55, 35.2);
    showStoredNodes();
    // All 100 nodes share this address, so a single script holds every call for 2000 ms and keeps
    // the pool busy while the rest wait in line.
    script(byAddress("127.0.0.1", 80, QStringLiteral("192.0.2.1"), 2000));
    engine::testing::CapturedLog log;
    Started test(m_tests->testNodes(std::nullopt));
    // Waits for calls to be under way before the pool is closed, so that running and queued tests
    // are both present.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return calls("HandlerUsable") >= 16; }, 30s));

    m_pool->close();
    test.finish();
    flushResults();
    const int made = calls("HandlerUsable");
    // Fewer calls than nodes shows that some tests were still queued when the pool closed and
    // never reached the core.
    EXPECT_LT(made, 100);
    int kept = 0;
    for (const auto& row : rows)
        if (stored(row.id)->speed == 35.2) ++kept;
    // A failed call would have reset the speed to 0, so 100 kept values show that no queued test
    // was treated as a failure.
    EXPECT_EQ(kept, 100);
    EXPECT_FALSE(log.contains("statusTest error")) << log.text();
}

TEST_F(NodeTestsTest, AnOlderAnswerNeitherWritesNorClearsTheNewerTestsMark) {
    const auto row = storeNodes(1).front();
    const auto shown = m_host->row(row.id);
    script(byAddress("127.0.0.2", 111, QStringLiteral("192.0.2.1"), 100));
    // The reverse of the case above: here the older answer comes first, after 100 ms, while the
    // newer test still has more than a second to go.
    script(byAddress("127.0.0.3", 222, QStringLiteral("192.0.2.2"), 1500));
    Started older(m_tests->testNodes(atAddress(shown, "127.0.0.2")));
    Started newer(m_tests->testNodes(atAddress(shown, "127.0.0.3")));

    older.finish();
    flushResults();
    ASSERT_FALSE(newer.isDone());
    EXPECT_TRUE(m_host->row(row.id)->handler.isUsabilityTesting);
    EXPECT_TRUE(m_tests->isUsabilityTesting(row.id)) << "a reload keeps the spinner";
    // The older answer of 111 must not be written even though it is the only one so far; ping
    // stays at 0 until the newer test brings 222.
    EXPECT_EQ(stored(row.id)->ping, 0) << "only the reset is stored";

    newer.finish();
    flushResults();
    EXPECT_FALSE(m_host->row(row.id)->handler.isUsabilityTesting);
    EXPECT_EQ(stored(row.id)->ping, 222);
}

// Speed tests ----------------------------------------------------------------------------

struct SpeedCase {
    const char* name;
    int down;
    double speed;
    std::int64_t ok;
    std::int64_t ping;
};

class SpeedAnswer : public NodeTestsTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedAnswer, IsShownAndStoredInMegabitsPerSecond) {
    const SpeedCase& c = GetParam();
    const auto row = storeNodes(1).front();
    // Starts out usable with a ping of 40, so the cases can show whether a speed result leaves
    // these fields alone or resets them.
    setResults(row.id, 1, 40, 3.0);
    showStoredNodes();
    script(scripts("speedTest", {{tagOf(row), c.down}}));

    runTask(m_tests->speedTestNodes(std::nullopt));
    flushResults();
    const auto shown = m_host->row(row.id);
    const auto stored = this->stored(row.id);
    for (const db::OutboundHandler& r : {shown->handler, *stored}) {
        EXPECT_DOUBLE_EQ(r.speed, c.speed);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.ping, c.ping);
    }
    EXPECT_FALSE(shown->handler.isSpeedTesting);
    EXPECT_GE(queryInt(QStringLiteral("SELECT speed_test_time FROM outbound_handlers WHERE id = %1").arg(row.id)),
              QDateTime::currentSecsSinceEpoch() - 60);
}

// The core's figure is turned into megabits as 1,310,720 * 8 / 1,048,576 = 10.0. With nothing
// downloaded the node becomes unusable and its ping is cleared as well, while a positive speed
// leaves both untouched.
INSTANTIATE_TEST_SUITE_P(All, SpeedAnswer,
                         ::testing::Values(SpeedCase{"ten_megabits", 1'310'720, 10.0, 1, 40},
                                           SpeedCase{"nothing_downloaded", 0, 0.0, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StreamEndCase {
    const char* name;
    QJsonObject second;  // the second node's script; the first answers at once, the third last
    bool failed;
};

class SpeedStreamEnd : public NodeTestsTest, public ::testing::WithParamInterface<StreamEndCase> {};

TEST_P(SpeedStreamEnd, ClearsEveryUnansweredMarkInOnePublication) {
    const StreamEndCase& c = GetParam();
    const auto rows = storeNodes(3);
    // A starting speed of 7.0 lets a stored 0.0 stand for "marked but never answered" further
    // down.
    for (const auto& row : rows) setResults(row.id, 1, 40, 7.0);
    showStoredNodes();
    // The first node answers at once and the third after 100 ms. A second node that breaks the
    // stream at 50 ms therefore cuts off the third one too, whereas an omitted one does not.
    script(scripts("speedTest", {{tagOf(rows[0]), QJsonObject{{QStringLiteral("down"), 2'097'152}}},
                                 {tagOf(rows[1]), c.second},
                                 {tagOf(rows[2]), QJsonObject{{QStringLiteral("down"), 2'097'152},
                                                              {QStringLiteral("delayMs"), 100}}}}));
    engine::testing::CapturedLog log;

    runTask(m_tests->speedTestNodes(std::nullopt));
    flushResults();

    // Worked out from what was stored instead of being fixed per case, because the number of nodes
    // left without an answer depends on how the stream ended.
    std::set<std::int64_t> unanswered;
    for (const auto& row : rows)
        if (stored(row.id)->speed == 0.0) unanswered.insert(row.id);
    // Guards the access to the last but one entry below.
    ASSERT_GE(m_host->speedMarks.size(), 2u);
    EXPECT_TRUE(m_host->speedMarks.back().empty());
    // Just before the last publication every unanswered node still had its mark, and after it none
    // has. Clearing them one at a time would leave a smaller set here.
    EXPECT_EQ(m_host->speedMarks[m_host->speedMarks.size() - 2], unanswered) << "one publication clears them all";
    EXPECT_TRUE(unanswered.contains(rows[1].id));
    EXPECT_FALSE(unanswered.contains(rows[0].id));
    for (const auto& row : rows) EXPECT_FALSE(m_tests->isSpeedTesting(row.id));
    EXPECT_EQ(log.contains("speedTest error"), c.failed) << log.text();
}

// An omitted answer is not an error: the stream ends normally and nothing is logged. A tag that is
// no number and an error in mid-stream both end the test with a log line.
INSTANTIATE_TEST_SUITE_P(
    All, SpeedStreamEnd,
    ::testing::Values(
        StreamEndCase{"omitted", {{QStringLiteral("omit"), true}}, false},
        StreamEndCase{"tag_not_a_number", {{QStringLiteral("tag"), QStringLiteral("abc")}, {QStringLiteral("delayMs"), 50}}, true},
        StreamEndCase{"error_mid_stream", {{QStringLiteral("error"), coreError(QStringLiteral("speed test aborted"))},
                                           {QStringLiteral("delayMs"), 50}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTestsTest, ASpeedTestThatCannotStartClearsAllItsMarks) {
    const auto rows = storeNodes(3);
    script({{QStringLiteral("failures"),
             QJsonObject{{QStringLiteral("SpeedTest"), QJsonObject{{QStringLiteral("message"), QStringLiteral("busy")}}}}}});
    engine::testing::CapturedLog log;

    runTask(m_tests->speedTestNodes(std::nullopt));
    // Exactly two publications: one that marks all three nodes and one that clears them together.
    ASSERT_EQ(m_host->speedMarks.size(), 2u);
    EXPECT_EQ(m_host->speedMarks[0].size(), 3u);
    EXPECT_TRUE(m_host->speedMarks[1].empty());
    EXPECT_TRUE(log.contains("speedTest error: busy")) << log.text();
}

// Country lookups ------------------------------------------------------------------------

TEST_F(NodeTestsTest, CountriesAreLookedUpInBatchesOfAThousandKeepingEachAddressWithItsNode) {
    const auto rows = storeNodes(2500);
    QJsonObject usable;
    QJsonObject countries;
    std::map<std::int64_t, QString> expected;
    for (const auto& row : rows) {
        const QString ip = QStringLiteral("10.%1.%2.1").arg(row.id / 250).arg(row.id % 250);
        usable.insert(tagOf(row), usableAnswer(20, ip));
        // The code repeats the id, so an answer stored with the wrong node would show, even across
        // the border between two batches.
        countries.insert(ip, QStringLiteral("c%1").arg(row.id));
        expected[row.id] = QStringLiteral("c%1").arg(row.id);
    }
    script({{QStringLiteral("handlerUsable"), usable}, {QStringLiteral("geoip"), countries}});

    runTask(m_tests->updateCountry(rows));

    QList<int> batchSizes;
    // In these long requests the address list is read as an object with a count; the tests with
    // few addresses read it as an array.
    for (const QJsonObject& request : m_stack->devcore().requests(QStringLiteral("GeoIP")))
        batchSizes << request[QStringLiteral("ips")][QStringLiteral("count")].toInt();
    EXPECT_EQ(batchSizes, (QList<int>{1000, 1000, 500}));
    std::map<std::int64_t, QString> storedCodes;
    for (const auto& row : runTask(m_repository->getHandlers())) storedCodes[row.id] = row.countryCode;
    EXPECT_EQ(storedCodes, expected);
    // The first reload belongs to storeNodes.
    EXPECT_EQ(m_host->reloads, 2) << "shown once more after the lookup";
    EXPECT_EQ(m_host->row(rows.back().id)->handler.countryCode, expected[rows.back().id]);
}

struct CountryCase {
    const char* name;
    QStringList answered;  // per node, in order
    int maxCountries;      // -1: all
    QStringList stored;
    bool failed;
};

class CountryAnswer : public NodeTestsTest, public ::testing::WithParamInterface<CountryCase> {};

TEST_P(CountryAnswer, StoresEachCodeGivenUpToTheFirstMissingOne) {
    const CountryCase& c = GetParam();
    auto rows = storeNodes(3);
    // Every node starts with a code, so "JP" in the result means that the lookup left the stored
    // one in place.
    for (const auto& row : rows) setResults(row.id, 0, 0, 0, QStringLiteral("JP"));
    QJsonObject usable;
    QJsonObject countries;
    for (int i = 0; i < 3; ++i) {
        usable.insert(tagOf(rows[i]), usableAnswer(20, QStringLiteral("192.0.2.%1").arg(i + 1)));
        countries.insert(QStringLiteral("192.0.2.%1").arg(i + 1), c.answered[i]);
    }
    QJsonObject controls{{QStringLiteral("handlerUsable"), usable}, {QStringLiteral("geoip"), countries}};
    // Cuts the list of codes in the answer short, so the nodes behind the cut get none.
    if (c.maxCountries >= 0) controls.insert(QStringLiteral("geoipMaxCountries"), c.maxCountries);
    script(controls);
    engine::testing::CapturedLog log;

    runTask(m_tests->updateCountry(runTask(m_repository->getHandlers())));
    QStringList stored;
    for (const auto& row : rows) stored << this->stored(row.id)->countryCode;
    QStringList expected = c.stored;
    if (c.maxCountries >= 0) {
        // Which node comes first in the lookup depends on which recheck ends first.
        stored.sort();
        expected.sort();
    }
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(log.contains("updateCountry error"), c.failed) << log.text();
    // One reload from storeNodes and one from the lookup, in the failing case too.
    EXPECT_EQ(m_host->reloads, 2) << "shown again also after a failure";
    EXPECT_EQ(this->stored(rows[2].id)->ok, 2) << "every looked-up node was rechecked";
}

// An empty code and a missing one are treated differently. An empty code skips its own node, so
// the third still gets "US", and nothing is logged. A list that ends after one code stores that
// one, leaves the other two at "JP" and logs an error.
INSTANTIATE_TEST_SUITE_P(
    All, CountryAnswer,
    ::testing::Values(CountryCase{"all_answered", {"DE", "FR", "US"}, -1, {"DE", "FR", "US"}, false},
                      CountryCase{"empty_code_keeps_stored", {"DE", "", "US"}, -1, {"DE", "JP", "US"}, false},
                      CountryCase{"short_list_ends_at_the_gap", {"DE", "DE", "DE"}, 1, {"DE", "JP", "JP"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTestsTest, ANodeWithoutAnAddressIsNotLookedUp) {
    const auto rows = storeNodes(2);
    script(scripts("handlerUsable", {{tagOf(rows[0]), usableAnswer(20, QStringLiteral("192.0.2.1"))},
                                     {tagOf(rows[1]), usableAnswer(0, QString())}}));
    runTask(m_tests->updateCountry(rows));
    const auto requests = m_stack->devcore().requests(QStringLiteral("GeoIP"));
    // Must hold before requests[0] is read. The node whose recheck gave no address is left out of
    // the request, not sent as an empty entry.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][QStringLiteral("ips")].toArray(), QJsonArray{QStringLiteral("192.0.2.1")});
}

TEST_F(NodeTestsTest, AnAddressSharedByNodesIsAskedOnceAndItsCodeStoredForEach) {
    const auto rows = storeNodes(5);
    // Rows 0, 2 and 4 share one address, rows 1 and 3 another.
    QJsonObject usable;
    for (int i = 0; i < 5; ++i)
        usable.insert(tagOf(rows[i]), usableAnswer(20, i % 2 ? QStringLiteral("192.0.2.2") : QStringLiteral("192.0.2.1")));
    script({{QStringLiteral("handlerUsable"), usable},
            {QStringLiteral("geoip"), QJsonObject{{QStringLiteral("192.0.2.1"), QStringLiteral("DE")},
                                                  {QStringLiteral("192.0.2.2"), QStringLiteral("FR")}}}});

    runTask(m_tests->updateCountry(rows));

    QStringList asked;
    // Collects the addresses over all requests, so a repeated one would be found even if it were
    // sent in a later batch. They are sorted because the rechecks can end in any order.
    for (const QJsonObject& request : m_stack->devcore().requests(QStringLiteral("GeoIP")))
        for (const QJsonValue& ip : request[QStringLiteral("ips")].toArray()) asked << ip.toString();
    asked.sort();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.2")}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stored(rows[i].id)->countryCode, i % 2 ? QStringLiteral("FR") : QStringLiteral("DE")) << "row " << i;
}

struct PopulateCase {
    const char* name;
    settings::Language language;
    bool lookupFails;
    QStringList shown;
};

class CountryPopulation : public NodeTestsTest, public ::testing::WithParamInterface<PopulateCase> {};

TEST_P(CountryPopulation, ShowsItIsBusyUntilTheEndAndAFailureWhereTheUserAsked) {
    const PopulateCase& c = GetParam();
    const auto row = storeNodes(1).front();
    // Set before the run, as the text of the failure message depends on the language.
    m_stack->messages.language = c.language;
    QJsonObject controls = scripts("handlerUsable", {{tagOf(row), usableAnswer(20, QStringLiteral("192.0.2.1"))}});
    if (c.lookupFails)
        controls.insert(QStringLiteral("failures"),
                        QJsonObject{{QStringLiteral("GeoIP"), QJsonObject{{QStringLiteral("message"), QStringLiteral("no geo data")}}}});
    script(controls);
    engine::testing::CapturedLog log;

    runTask(m_tests->populateCountries());
    ASSERT_FALSE(m_host->updatingCountries.empty());
    // The first publication must show the busy flag and the last must take it away, after a failed
    // lookup just as after a good one.
    EXPECT_TRUE(m_host->updatingCountries.front());
    EXPECT_FALSE(m_host->updatingCountries.back());
    EXPECT_FALSE(m_host->state.isUpdatingCountries);
    EXPECT_EQ(m_stack->messages.shown, c.shown);
    if (c.lookupFails) {
        // Reading the last duration is valid only here, since a message is shown in the failing
        // cases alone.
        EXPECT_EQ(m_stack->messages.durations.back(), std::optional<std::chrono::milliseconds>(4s));
        EXPECT_TRUE(log.contains("populateCountry error: no geo data")) << log.text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, CountryPopulation,
    ::testing::Values(PopulateCase{"found", settings::Language::en, false, {}},
                      PopulateCase{"failed_en", settings::Language::en, true, {"Failed to update areas"}},
                      PopulateCase{"failed_zh", settings::Language::zh, true, {"更新地区失败"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTestsTest, MissingCountriesAskedForDuringARunAreLookedUpOnceMoreAfterIt) {
    const auto first = storeNodes(1).front();
    script({{QStringLiteral("handlerUsable"), QJsonObject{{tagOf(first), usableAnswer(20, QStringLiteral("192.0.2.1"))}}},
            {QStringLiteral("geoip"), QJsonObject{{QStringLiteral("192.0.2.1"), QStringLiteral("DE")},
                                                  {QStringLiteral("192.0.2.2"), QStringLiteral("FR")}}},
            {QStringLiteral("delaysMs"), QJsonObject{{QStringLiteral("GeoIP"), 1000}}}});
    Started run(m_tests->updateMissingCountries());
    // Waits until the lookup has reached the core, by which time this run has already chosen its
    // nodes. The delay of 1000 ms keeps it open while the next node is added.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return calls("GeoIP") == 1; }));

    // A subscription update brings a node while the lookup runs, and announces itself twice.
    const auto added = storeNodes(2).back();
    script(scripts("handlerUsable", {{tagOf(added), usableAnswer(20, QStringLiteral("192.0.2.2"))}}));
    Started again(m_tests->updateMissingCountries());
    Started andAgain(m_tests->updateMissingCountries());
    // Both calls return without doing a lookup themselves; they only leave word for the run in
    // progress.
    EXPECT_TRUE(again.isDone() && andAgain.isDone()) << "the run in progress takes them over";
    run.finish();

    // One lookup for the run itself and one for the two later requests together.
    EXPECT_EQ(calls("GeoIP"), 2);
    EXPECT_EQ(stored(first.id)->countryCode, QStringLiteral("DE"));
    EXPECT_EQ(stored(added.id)->countryCode, QStringLiteral("FR"));
    EXPECT_EQ(usableCallTags().count(tagOf(first)), 1) << "the second run skips nodes that have a country";
}

// Storing and the pool -------------------------------------------------------------------

TEST_F(NodeTestsTest, ManyAnswersAreStoredInAFewTransactions) {
    const auto rows = storeNodes(300);
    QJsonObject usable;
    // The ping varies with the id, for instance 10 + 73 % 50 = 33 for id 73, so answers stored
    // with the wrong node would be noticed below.
    for (const auto& row : rows) usable.insert(tagOf(row), usableAnswer(10 + static_cast<int>(row.id % 50), QStringLiteral("192.0.2.1")));
    script(scripts("handlerUsable", usable));
    // Created after the nodes are stored, so their own transactions are not counted.
    CommitCounter commits(m_stack->database());
    QElapsedTimer elapsed;
    elapsed.start();

    runTask(m_tests->testNodes(std::nullopt));
    flushResults();

    // At most one transaction per batch window, however long the run took (a slow build takes
    // many windows), and one more for the flush: never one per answer.
    const qint64 windows = elapsed.elapsed() / ResultWriter::kBatchInterval.count() + 1;
    EXPECT_GE(commits.count(), 1);
    EXPECT_LE(commits.count(), windows + 1) << "300 answers in " << elapsed.elapsed() << " ms";
    for (const auto& row : runTask(m_repository->getHandlers())) {
        ASSERT_EQ(row.ok, 1);
        ASSERT_EQ(row.ping, 10 + row.id % 50);
    }
}

TEST_F(NodeTestsTest, AFailedWriteShowsTheStoredRowsAgain) {
    const auto row = storeNodes(1).front();
    script(scripts("handlerUsable", {{tagOf(row), usableAnswer(20, QStringLiteral("192.0.2.1"))}}));
    // From here on the database refuses every update of a node, so both the reset at the start of
    // a test and its answer fail to be stored.
    runTask(m_stack->database().run([](db::Connection& connection) {
        connection.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON outbound_handlers "
                                       "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    }));
    engine::testing::CapturedLog log;
    const int reloadsBefore = m_host->reloads;

    runTask(m_tests->testNodes(std::nullopt));
    // The answer is shown before its write has been tried, so the list is ahead of the database
    // for a moment.
    EXPECT_EQ(m_host->row(row.id)->handler.ok, 1);
    // Under load the reset and the answer can fall into two batches, each failing on its own.
    EXPECT_TRUE(engine::testing::processEventsUntil([&] {
        // The reload brings back the stored row, which was never updated and so still has ok at 0.
        return m_host->reloads > reloadsBefore && m_host->row(row.id)->handler.ok == 0;
    })) << "the table shows what is stored";
    EXPECT_TRUE(log.contains("write node results error: disk is full")) << log.text();
}

class SmallPoolTest : public NodeTestsTest {
protected:
    // Set in the constructor because SetUp creates the pool from these options.
    SmallPoolTest() { m_options.poolSize = 4; }
};

TEST_F(SmallPoolTest, EveryUsabilityPathSharesOnePool) {
    const auto rows = storeNodes(100);
    QJsonObject usable;
    // The 5 ms delay makes the calls overlap, so the pool has a chance to reach its limit.
    for (const auto& row : rows) usable.insert(tagOf(row), usableAnswer(30, QStringLiteral("192.0.2.1"), 5));
    script(scripts("handlerUsable", usable));
    m_stack->settings().setProxySelectorMode(settings::ProxySelectorMode::manual);

    Started tests(m_tests->testNodes(std::nullopt));
    Started countries(m_tests->updateCountry(rows));
    x::clientgrpc::HandlerError error;
    error.set_tag(tagOf(rows[7]).toStdString());
    // The lambda takes what it needs as parameters instead of capturing it. The closure is a
    // temporary that is gone after this statement, while the coroutine runs on and keeps its
    // parameters in its own frame.
    Started recheck([](HandlerUsability& rechecks, x::clientgrpc::HandlerError e) -> QCoro::Task<> {
        co_await rechecks.onHandlerError(std::move(e));
    }(*m_rechecks, error));
    tests.finish();
    countries.finish();
    recheck.finish();

    // Exactly four: the limit was reached, and the three paths together never went beyond it.
    EXPECT_EQ(highestUsableInFlight(), 4);
    // 100 calls from the test of all nodes and 100 from the rechecks of the country lookup. The
    // single recheck is not relied on to add one more.
    EXPECT_GE(calls("HandlerUsable"), 200);
}

} // namespace
} // namespace nodes::testing
