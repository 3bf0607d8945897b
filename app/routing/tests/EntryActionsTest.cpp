// The entry editors' writes against the development core: which rows they leave and which
// RPCs reach the running core.
#include "RoutingStackFixture.h"

#include "IpLines.h"

#include "CoreController.h"
#include "TableOps.h"

#include "AppDatabase.h"
#include "Detach.h"
#include "TestSupport.h"
#include "RunTask.h"

#include <QCoroTask>
#include <QJsonArray>

namespace routing::testing {
namespace {

using engine::testing::holdsFor;
using engine::testing::processEventsUntil;
using engine::testing::reachesAndStays;
using Domain = x::common::geo::Domain;

// No test here creates these two sets. Entries are written under the names, and the configuration
// sent to the core is then searched for the same names, so the spelling must match exactly.
const QString kCustomProxy = QStringLiteral("自定义代理");
const QString kCustomDirect = QStringLiteral("自定义直连");

// Adds direct reads of the two entry tables and a way to make SQLite refuse a write, so that a
// test can compare the stored rows with the calls the core received.
class EntryActionsTest : public RoutingStackFixture {
protected:
    // Reads the table itself rather than trusting what the editor returned. The set name is
    // captured by value, so the task does not depend on the caller's string.
    QList<db::GeoDomain> domainsOf(const QString& set) {
        return engine::testing::runTask(database().run([set](db::Connection& c) {
            return db::selectWhere<db::GeoDomainsTable>(c, db::Condition::equals(QStringLiteral("domain_set_name"), set));
        }));
    }
    QList<db::Cidr> cidrsOf(const QString& set) {
        return engine::testing::runTask(database().run([set](db::Connection& c) {
            return db::selectWhere<db::CidrsTable>(c, db::Condition::equals(QStringLiteral("ip_set_name"), set));
        }));
    }
    // Makes the next delete or insert of that table fail inside SQLite with that text.
    void failWrites(const QString& table, const QString& event, const QString& text) {
        // For geo_domains and DELETE this creates the trigger fail_geo_domains_DELETE.
        // RAISE(ABORT) undoes the statement and hands the text back as SQLite's error message. The
        // text lands inside a quoted SQL literal, so it must not contain a single quote. The
        // trigger stays in place, so later writes of the same kind fail too, and a second call
        // with the same table and event would clash on the trigger's name.
        execSql(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, '%3'); END")
                    .arg(table, event, text));
    }
};

TEST_F(EntryActionsTest, ADomainGoesToTheTableThenToTheConnectedCore) {
    connect();
    const auto added = engine::testing::runTask(m_entries->addDomain(kCustomProxy, Domain::RootDomain, QStringLiteral("example.com")));
    EXPECT_TRUE(added.stored);
    // The count is waited for rather than read at once, and it has to stay at 1, so a late second
    // send fails the test as well. The assertion also guards the front() below.
    ASSERT_TRUE(reachesAndStays([this] { return count(QStringLiteral("AddGeoDomain")) == 1; }));
    const QJsonObject request = requests(QStringLiteral("AddGeoDomain")).front();
    EXPECT_EQ(request[QStringLiteral("domainSetName")].toString(), kCustomProxy);
    // The enum is compared by its name, because the recorded request is the JSON form of the
    // protobuf message.
    EXPECT_EQ(request[QStringLiteral("domain")].toObject()[QStringLiteral("type")].toString(), QStringLiteral("RootDomain"));
    EXPECT_EQ(request[QStringLiteral("domain")].toObject()[QStringLiteral("value")].toString(), QStringLiteral("example.com"));
    const auto rows = domainsOf(kCustomProxy);
    // The row read here is what deleteDomain gets further down, so an empty list has to end the
    // test.
    ASSERT_EQ(rows.size(), 1);

    // A duplicate is stored once and sent again; single domains are not geo updates.
    EXPECT_TRUE(engine::testing::runTask(m_entries->addDomain(kCustomProxy, Domain::RootDomain, QStringLiteral("example.com"))).stored);
    EXPECT_TRUE(reachesAndStays([this] { return count(QStringLiteral("AddGeoDomain")) == 2; }));
    EXPECT_EQ(domainsOf(kCustomProxy).size(), 1);

    EXPECT_TRUE(engine::testing::runTask(m_entries->deleteDomain(rows.front())));
    EXPECT_TRUE(domainsOf(kCustomProxy).isEmpty());
    ASSERT_TRUE(reachesAndStays([this] { return count(QStringLiteral("RemoveGeoDomain")) == 1; }));
    EXPECT_EQ(requests(QStringLiteral("RemoveGeoDomain")).front()[QStringLiteral("domainSetName")].toString(), kCustomProxy);
    EXPECT_EQ(count(QStringLiteral("UpdateGeo")), 0);
    // Two adds and one remove reached the core as single calls. Its digest must still equal one
    // made afresh from the tables, which shows that the small steps and a full build end in the
    // same state.
    EXPECT_EQ(coreGeoDigest(), freshGeoDigest());
    EXPECT_TRUE(shown().isEmpty()) << shown().join(' ').toStdString();
}

TEST_F(EntryActionsTest, WhileDisconnectedNothingIsSentAndTheNextStartCarriesTheRows) {
    EXPECT_TRUE(engine::testing::runTask(m_entries->addDomain(kCustomProxy, Domain::RootDomain, QStringLiteral("example.com"))).stored);
    // Read before the second domain is added, so that rows.front() is certainly example.com and
    // the delete below leaves only kept.example.
    const auto rows = domainsOf(kCustomProxy);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(engine::testing::runTask(m_entries->addDomain(kCustomProxy, Domain::Full, QStringLiteral("kept.example"))).stored);
    EXPECT_TRUE(engine::testing::runTask(m_entries->deleteDomain(rows.front())));
    // A missing call cannot be waited for, so the condition is watched for a while. This one wait
    // covers the two adds and the delete.
    EXPECT_TRUE(holdsFor([this] { return coreChanges().isEmpty(); }));

    connect();
    // The start request carries the whole geo configuration, and the set is looked up by name
    // because its position in the array is no part of the contract.
    const auto set = geoSetNamed(requests(QStringLiteral("Start")).front()[QStringLiteral("geo")].toObject(),
                                 QStringLiteral("atomicDomainSets"), kCustomProxy);
    ASSERT_TRUE(set.has_value());
    const QJsonArray domains = (*set)[QStringLiteral("domains")].toArray();
    // Two adds less one delete leave one domain. A deleted row that still travelled with the start
    // would make this 2.
    ASSERT_EQ(domains.size(), 1);
    EXPECT_EQ(domains[0].toObject()[QStringLiteral("value")].toString(), QStringLiteral("kept.example"));
    // The stored rows come inside Start itself, so no separate call for kept.example may follow
    // it.
    EXPECT_EQ(coreChanges(), QStringList{QStringLiteral("Start")});
}

TEST_F(EntryActionsTest, ADomainThatFailsItsCheckIsNeitherStoredNorSent) {
    connect();
    // The opening parenthesis is never closed, so the expression does not compile. The failure
    // comes back in the result for the editor to show.
    const auto regex = engine::testing::runTask(m_entries->addDomain(kCustomProxy, Domain::Regex, QStringLiteral("(unclosed")));
    EXPECT_FALSE(regex.stored);
    EXPECT_EQ(regex.checkError, QStringLiteral("Invalid regular expression"));
    // Blank text is a third outcome beside stored and refused: nothing is added, and checkError
    // stays empty because there is nothing to complain about.
    const auto blank = engine::testing::runTask(m_entries->addDomain(kCustomProxy, Domain::Plain, QStringLiteral("   ")));
    EXPECT_FALSE(blank.stored);
    EXPECT_FALSE(blank.checkError.has_value());
    // Checked after both attempts, so one wait proves that neither of them was sent.
    EXPECT_TRUE(holdsFor([this] { return count(QStringLiteral("AddGeoDomain")) == 0; }));
    EXPECT_TRUE(domainsOf(kCustomProxy).isEmpty());
    EXPECT_EQ(stack().tunnel().status(), core::YxStatus::connected);
}

// The core must not drop a domain that the table keeps.
TEST_F(EntryActionsTest, AFailedDomainDeleteIsShownAndNotSent) {
    // Stored before connecting, so the domain is part of the core's start. The trigger is
    // installed only after that, because the row must exist for its delete to fail.
    EXPECT_TRUE(engine::testing::runTask(m_entries->addDomain(kCustomProxy, Domain::Full, QStringLiteral("a.example"))).stored);
    connect();
    failWrites(QStringLiteral("geo_domains"), QStringLiteral("DELETE"), QStringLiteral("disk is full"));
    EXPECT_FALSE(engine::testing::runTask(m_entries->deleteDomain(domainsOf(kCustomProxy).front())));
    EXPECT_TRUE(holdsFor([this] { return count(QStringLiteral("RemoveGeoDomain")) == 0; }));
    EXPECT_EQ(domainsOf(kCustomProxy).size(), 1);
    // The raw SQLite text appears twice in effect: once turned into a sentence with advice, and
    // once unchanged after "Details:".
    EXPECT_EQ(shown(), QStringList{QStringLiteral("The change was not saved: The disk is full. Free some space and try again.\nDetails: disk is full")});
}

TEST_F(EntryActionsTest, AnIpPasteIsOneTransactionAndOneGeoUpdate) {
    connect();
    const IpLines lines = parseIpLines(u"10.0.0.0/24\n\n2001:db8::/32\n192.168.1.1\n10.0.0.0/24");
    ASSERT_TRUE(lines.isValid());
    EXPECT_TRUE(engine::testing::runTask(m_entries->addCidrs(kCustomDirect, toCidrs(lines.ranges))));
    // Four ranges go in and three rows come out, so the repeat is dropped on the way into the
    // table and does not fail the paste.
    EXPECT_EQ(cidrsOf(kCustomDirect).size(), 3);
    // One update for the whole paste. A count that went on to 2 or 3 would mean the rows were
    // announced one by one.
    EXPECT_TRUE(reachesAndStays([this] { return count(QStringLiteral("UpdateGeo")) == 1; }));
    const auto set = geoSetNamed(requests(QStringLiteral("UpdateGeo")).back()[QStringLiteral("geo")].toObject(),
                                 QStringLiteral("atomicIpSets"), kCustomDirect);
    ASSERT_TRUE(set.has_value());
    // IPv4 and IPv6 ranges share one set, so the request must hold the same three entries as the
    // table.
    EXPECT_EQ((*set)[QStringLiteral("cidrs")].toArray().size(), 3);
    EXPECT_EQ(coreGeoDigest(), freshGeoDigest());
}

TEST_F(EntryActionsTest, AFailedPasteStoresNoneOfItsLines) {
    connect();
    // The second line trips the failure, after the first was written.
    execSql(QStringLiteral("CREATE TRIGGER fail_second BEFORE INSERT ON cidrs WHEN (SELECT count(*) FROM cidrs) >= 1 "
                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    const IpLines lines = parseIpLines(u"10.0.0.0/24\n10.1.0.0/16");
    EXPECT_FALSE(engine::testing::runTask(m_entries->addCidrs(kCustomDirect, toCidrs(lines.ranges))));
    EXPECT_TRUE(cidrsOf(kCustomDirect).isEmpty());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("The change was not saved: The disk is full. Free some space and try again.\nDetails: disk is full")});
    EXPECT_TRUE(holdsFor([this] { return count(QStringLiteral("UpdateGeo")) == 0; }));
}

// A pasted list: what passes goes in one transaction and to the core one domain after the other;
// what fails its check is named back and neither stored nor sent.
TEST_F(EntryActionsTest, APastedListOfDomainsStoresThePassingOnesAndNamesTheRest) {
    connect();
    QList<Domain> pasted;
    // The bad entry is second of four, so the test also shows that the entries after a refused one
    // are still handled.
    for (const char* value : {"a.example", "bad domain", "b.example", "c.example"}) {
        // emplaceBack returns a reference into the list. It is used only until the next round,
        // because a growing list may move its elements.
        Domain& domain = pasted.emplaceBack();
        domain.set_type(Domain::Full);
        domain.set_value(value);
    }
    const auto added = engine::testing::runTask(m_entries->addDomains(kCustomDirect, pasted));
    // A refused line does not turn the result into a failure: stored is true here although one of
    // the four texts was rejected.
    EXPECT_TRUE(added.stored);
    ASSERT_EQ(added.refused.size(), 1);
    // The refused entry keeps its text, so the user can be told which line to correct.
    EXPECT_EQ(added.refused.front().text, QStringLiteral("bad domain"));
    EXPECT_EQ(domainsOf(kCustomDirect).size(), 3);
    ASSERT_TRUE(reachesAndStays([this] { return count(QStringLiteral("AddGeoDomain")) == 3; }));
    QStringList sent;
    for (const QJsonObject& request : requests(QStringLiteral("AddGeoDomain")))
        sent << request[QStringLiteral("domain")].toObject()[QStringLiteral("value")].toString();
    // The order is compared too, not only the number: the domains arrive in the order of the
    // paste, with the refused one left out.
    EXPECT_EQ(sent, (QStringList{"a.example", "b.example", "c.example"}));
    EXPECT_EQ(coreGeoDigest(), freshGeoDigest());
}

TEST_F(EntryActionsTest, AnAppEntryIsAGeoUpdateAndBlankTextAddsNothing) {
    connect();
    EXPECT_FALSE(engine::testing::runTask(m_entries->addApp(QStringLiteral("代理"), x::AppId::Keyword, QStringLiteral("  "))));
    // Checked before the real entry is added, since afterwards an update caused by the blank text
    // could not be told from the expected one.
    EXPECT_TRUE(holdsFor([this] { return count(QStringLiteral("UpdateGeo")) == 0; }));
    EXPECT_TRUE(engine::testing::runTask(m_entries->addApp(QStringLiteral("代理"), x::AppId::Keyword, QStringLiteral("chrome"))));
    EXPECT_TRUE(reachesAndStays([this] { return count(QStringLiteral("UpdateGeo")) == 1; }));
    EXPECT_EQ(coreGeoDigest(), freshGeoDigest());
}

// A burst keeps one update in flight, and whatever the number of updates, the core ends on the
// rows the table holds.
TEST_F(EntryActionsTest, AThousandSingleDeletesLeaveTheCoreOnTheStoredRows) {
    QList<x::common::geo::CIDR> cidrs;
    for (int i = 0; i < 1000; ++i) {
        x::common::geo::CIDR cidr;
        const char bytes[4] = {10, static_cast<char>(i / 256), static_cast<char>(i % 256), 0};
        // The length is passed explicitly because the array contains zero bytes and has no
        // terminator.
        cidr.set_ip(std::string(bytes, 4));
        cidr.set_prefix(24);
        cidrs << cidr;
    }
    // The rows are added before connecting, so they reach the core with its start and do not count
    // among the updates measured below.
    ASSERT_TRUE(engine::testing::runTask(m_entries->addCidrs(kCustomDirect, cidrs)));
    connect();
    // The core's own count of geo changes it took in: the journal keeps only its latest calls.
    const std::int64_t changesBefore = stack().devcore().geoChanges();
    // The deletes are detached, so each begins without waiting for the one before. Awaiting them
    // in turn would not produce a burst.
    for (const db::Cidr& row : cidrsOf(kCustomDirect))
        engine::detach(m_entries->deleteCidr(row.id), QStringLiteral("deleteCidr"));
    // An empty table shows that all the deletes are through, though the core may still be behind.
    ASSERT_TRUE(processEventsUntil([this] { return cidrsOf(kCustomDirect).isEmpty(); }));
    // The burst is over for the core once it holds the stored rows and no change is on its way.
    const auto settled = [this] {
        // Both halves are needed: the digests can already agree while one more update is still
        // under way.
        return coreGeoDigest() == freshGeoDigest() &&
               stack().devcore().state()[QStringLiteral("inFlight")][QStringLiteral("UpdateGeo")].toInt() == 0;
    };
    ASSERT_TRUE(processEventsUntil(settled));
    // The state must also last, so that an update starting after a short pause is noticed.
    EXPECT_TRUE(holdsFor(settled));
    const std::int64_t updates = stack().devcore().geoChanges() - changesBefore;
    std::printf("1000 single CIDR deletes while connected: %lld geo updates\n", static_cast<long long>(updates));
    // The core started with 1000 ranges and has to end with none of them, so at least one update
    // is needed. Fewer than 1000 shows that several deletes shared an update.
    EXPECT_GE(updates, 1);
    EXPECT_LT(updates, 1000);
    // This is the highest number of updates that ever ran at once, so it reveals an overlap that
    // has long ended by now.
    EXPECT_EQ(stack().devcore().state()[QStringLiteral("maxInFlight")][QStringLiteral("UpdateGeo")].toInt(), 1);
    EXPECT_EQ(stack().tunnel().status(), core::YxStatus::connected);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(' ').toStdString();
}

TEST_F(EntryActionsTest, TheEditorsAndTheBuilderReadThroughTheSetNameIndexes) {
    // Each table is read in two shapes, one column and whole rows, because SQLite may choose a
    // different plan for each.
    const QStringList reads{
        QStringLiteral("SELECT geo_domain FROM geo_domains WHERE domain_set_name = ?"),
        QStringLiteral("SELECT cidr FROM cidrs WHERE ip_set_name = ?"),
        QStringLiteral("SELECT app_id FROM apps WHERE app_set_name = ?"),
        QStringLiteral("SELECT * FROM geo_domains WHERE domain_set_name = ?"),
        QStringLiteral("SELECT * FROM cidrs WHERE ip_set_name = ?"),
        QStringLiteral("SELECT * FROM apps WHERE app_set_name = ?"),
    };
    for (const QString& sql : reads) {
        SCOPED_TRACE(sql.toStdString());
        const QString plan = engine::testing::runTask(database().run([sql](db::Connection& c) {
            // Nothing is selected here: SQLite returns its plan as rows, and the readable
            // description is in the fourth column, index 3.
            auto statement = c.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            // Parameters are numbered from 1. The value does not matter, since the query is only
            // planned.
            statement.bindText(1, QStringLiteral("x"));
            QString detail;
            while (statement.step()) detail += statement.columnText(3) + QLatin1Char('\n');
            return detail;
        }));
        // SQLite writes COVERING when the index alone answers the query, so either wording passes.
        EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX")) || plan.contains(QStringLiteral("USING COVERING INDEX")))
            << plan.toStdString();
        // This check is needed beside the one above, because a plan can walk a whole index and
        // still say USING INDEX. A lookup by key is reported as SEARCH.
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN"))) << plan.toStdString();
    }
}

} // namespace
} // namespace routing::testing
