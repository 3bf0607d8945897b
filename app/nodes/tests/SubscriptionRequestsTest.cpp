/*
 * Runs SubscriptionRequests against the development core, with a local HTTP server as the source
 * of the subscription and the fixture's database as the place where the nodes turn up.
 * Subscriptions and test results are seeded with SQL, run() is called for one id or for all, and
 * the outcome is read from several sides: the request in the core's journal, the stored nodes, the
 * reported result and the count of change callbacks. The middle test follows one node through
 * repeated updates to see what still refers to it.
 */
#include "SubscriptionRequests.h"

#include "DevcoreControls.h"
#include "LocalHttpServer.h"
#include "NodesFixture.h"
#include "RecordingSubscriptionResults.h"
#include "RunTask.h"

#include "ConfigRowReader.h"
#include "Connection.h"
#include "SelectorSection.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gmock/gmock.h>

namespace nodes::testing {
namespace {

class SubscriptionRequestsTest : public NodesFixture {
protected:
    // A node with its test results, as the node tests leave them.
    std::int64_t storeTested(const QString& name, double speed, std::int64_t ok) {
        // The node is stored first because its id is needed to write the results: speed gives the
        // rank, ok tells whether the node may be used at all.
        const auto row = storeNode(sampleNode(name));
        execSql(QStringLiteral("UPDATE outbound_handlers SET speed = %1, ok = %2 WHERE id = %3")
                    .arg(speed).arg(ok).arg(row.id));
        return row.id;
    }
    // The loop runs through the whole journal, so the latest match wins. With no match the object
    // is empty, and the tag list made from it is empty too, which fails a comparison instead of
    // crashing.
    QJsonObject lastUpdateRequest() {
        QJsonObject found;
        for (const auto& entry : m_stack->devcore().journal())
            if (entry.toObject().value("name") == QStringLiteral("UpdateSubscription"))
                found = entry.toObject().value("request").toObject();
        return found;
    }
    // Keeps the order of the request, since that order is what the tests compare. A handler
    // without a tag adds an empty string rather than being skipped.
    QStringList handlerTags(const QJsonObject& request) {
        QStringList tags;
        for (const auto& handler : request.value("handlers").toArray())
            tags << handler.toObject().value("outbound").toObject().value("tag").toString();
        return tags;
    }
    RecordingSubscriptionResults m_results;
};

TEST_F(SubscriptionRequestsTest, FetchesDirectFirstThenTheFiveFastestUsableNodes) {
    engine::testing::LocalHttpServer server;
    // Two lines are links and two are not; the two stored nodes and the two failure lines checked
    // below come from here.
    server.serve(QStringLiteral("/sub"),
                 {200, QByteArray("trojan://secret@127.0.0.1:8443#first\nbroken\n"
                                  "trojan://secret@127.0.0.1:8444#second\nbroken too\n")});
    execSql(QStringLiteral("INSERT INTO subscriptions (id, name, link, last_update, last_success_update) "
                           "VALUES (4, 's', '%1', 0, 0)").arg(server.url(QStringLiteral("/sub")).toString()));
    // At 900 this node would lead by speed alone, so its absence from the request shows that ok =
    // -1 rules it out. The slow one, at speed 1, would come sixth at best.
    const auto broken = storeTested(QStringLiteral("broken"), 900, -1);
    const auto slow = storeTested(QStringLiteral("slow"), 1, 0);
    std::vector<std::int64_t> fast;
    // The speeds fall from 100 to 96 in the order of storing, so this list is already in the order
    // the request must have.
    for (int i = 0; i < 5; ++i) fast.push_back(storeTested(QStringLiteral("n%1").arg(i), 100 - i, 1));
    int changed = 0;
    SubscriptionRequests requests(m_stack->apiClient(), *m_repository, m_results, [&] { ++changed; });

    engine::testing::runTask(requests.run(false, 4));

    const QJsonObject request = lastUpdateRequest();
    EXPECT_EQ(request.value("id").toInt(), 4);
    // Handlers are tagged "direct" or with the node's id in decimal; comparing the whole list
    // checks order and number at once.
    QStringList expected{QStringLiteral("direct")};
    for (auto id : fast) expected << QString::number(id);
    EXPECT_EQ(handlerTags(request), expected);
    EXPECT_FALSE(handlerTags(request).contains(QString::number(broken)));
    EXPECT_FALSE(handlerTags(request).contains(QString::number(slow)));

    EXPECT_EQ(storedNodes({.subId = 4}).size(), 2);
    // The callback runs once for the update, not once per node.
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(m_results.results.size(), 1u);
    const auto& shown = m_results.results.front();
    EXPECT_EQ(shown.text, settings::AppLocalizations(settings::Language::en).subscriptionsUpdateResult(1, 0, 2, 2));
    EXPECT_EQ(shown.actionLabel, QStringLiteral("Failure detail"));
    // The rejected lines are reported as they stood in the body and in the same order.
    EXPECT_EQ(shown.failures.nodes, (engine::TextLines{"broken", "broken too"}));
    EXPECT_EQ(shown.duration, std::chrono::seconds(4));
}

// A selector over two nodes of a subscription and the manual choice of one: an update that keeps
// a node keeps both on it, one that removes it leaves neither pointing at a row that is gone.
TEST_F(SubscriptionRequestsTest, SelectorsAndTheManualChoiceFollowTheNodesAnUpdateKeeps) {
    // The three links differ in port and name. The line for b is identical in each body that has
    // it, which lets an update recognise the node as the same one.
    const QByteArray a = "trojan://secret@127.0.0.1:8443#a\n";
    const QByteArray b = "trojan://secret@127.0.0.1:8444#b\n";
    const QByteArray c = "trojan://secret@127.0.0.1:8445#c\n";
    engine::testing::LocalHttpServer server;
    server.serve(QStringLiteral("/sub"), {200, a + b});
    execSql(QStringLiteral("INSERT INTO subscriptions (id, name, link, last_update, last_success_update) "
                           "VALUES (4, 's', '%1', 0, 0)").arg(server.url(QStringLiteral("/sub")).toString()));
    SubscriptionRequests requests(m_stack->apiClient(), *m_repository, m_results, [] {});
    // Replaces the body under the same path, updates, then reloads the nodes, because shownRow()
    // reads the loaded list and not the database. The ASSERT leaves only this lambda, not the
    // test.
    const auto update = [&](const QByteArray& body) {
        server.serve(QStringLiteral("/sub"), {200, body});
        engine::testing::runTask(requests.run(false, 4));
        ASSERT_TRUE(run(LoadNodes{}));
    };
    // Reads the selector through the config loader instead of the table. A missing selector and
    // one without nodes both give an empty list, so the row count at the end is checked
    // separately.
    const auto selectorNodes = [&] {
        const auto config = engine::testing::runTask(m_stack->database().run([](db::Connection& connection) {
            core::ConfigRowReader reader(connection);
            return core::loadSelectorConfig(reader, QStringLiteral("pick"));
        }));
        if (!config) return std::vector<std::uint32_t>{};
        const auto& ids = config->filter().handlerids();
        return std::vector<std::uint32_t>(ids.begin(), ids.end());
    };
    const auto selectedIds = [&] {
        std::vector<std::int64_t> ids;
        for (const auto& row : storedNodes({.selected = true})) ids.push_back(row.id);
        return ids;
    };
    update(a + b);
    const auto first = storedNodes({.subId = 4});
    ASSERT_EQ(first.size(), 2);
    // The rows come in the order of the body, so the first is a and the second b. The ids are
    // narrowed to match the type in the selector's filter.
    const std::uint32_t idA = static_cast<std::uint32_t>(first[0].id), idB = static_cast<std::uint32_t>(first[1].id);
    execSql(QStringLiteral("INSERT INTO handler_selectors VALUES ('pick', x'');"
                           "INSERT INTO selector_handler_relations VALUES ('pick', %1), ('pick', %2)").arg(idA).arg(idB));
    // Needs the row as loaded, so it can only follow an update() that has reloaded the nodes.
    ASSERT_TRUE(run(SelectNode{shownRow(idB), true}));
    // The ping serves as a marker: if the update deleted b and inserted it anew, the 42 would be
    // lost even if the link looked the same.
    execSql(QStringLiteral("UPDATE outbound_handlers SET ok = 1, ping = 42 WHERE id = %1").arg(idB));

    update(c + b);  // a goes, b stays, c comes
    EXPECT_EQ(selectorNodes(), std::vector<std::uint32_t>{idB});
    EXPECT_EQ(selectedIds(), std::vector<std::int64_t>{idB});
    // Guards the two dereferences below, as shownRow() gives null for a node that is not in the
    // list.
    ASSERT_NE(shownRow(idB), nullptr);
    EXPECT_TRUE(shownRow(idB)->handler.selected);
    EXPECT_EQ(shownRow(idB)->handler.ping, 42);
    EXPECT_EQ(shownRow(idA), nullptr);

    update(c);  // b goes too
    // Nothing moves on to c: once b is gone, both the selector and the manual choice are empty
    // although a node remains.
    EXPECT_EQ(selectorNodes(), std::vector<std::uint32_t>{});
    EXPECT_EQ(selectedIds(), std::vector<std::int64_t>{});
    EXPECT_EQ(shownIds().size(), 1u);
    // Counts the table itself, since a relation left over for a deleted node might not appear in
    // the loaded config.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT count(*) FROM selector_handler_relations")), 0);
}

TEST_F(SubscriptionRequestsTest, WithoutUsableNodesOnlyDirectIsSentAndAllIsSet) {
    // The only node has a high speed but ok = -1, so no node qualifies and "direct" must still be
    // sent alone.
    storeTested(QStringLiteral("broken"), 900, -1);
    int changed = 0;
    SubscriptionRequests requests(m_stack->apiClient(), *m_repository, m_results, [&] { ++changed; });

    // The first argument asks for all subscriptions, which the request must carry as its "all"
    // flag; the test adds no subscription, and the callback still runs once.
    engine::testing::runTask(requests.run(true, 0));

    const QJsonObject request = lastUpdateRequest();
    EXPECT_TRUE(request.value("all").toBool());
    EXPECT_EQ(handlerTags(request), QStringList{QStringLiteral("direct")});
    EXPECT_EQ(changed, 1);
}

} // namespace
} // namespace nodes::testing
