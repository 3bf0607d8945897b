/*
 * Exercises the repository for nodes, groups and subscriptions against a database file, from
 * filters and partial updates to large lists and change notifications. Rows are built by node(),
 * stored through the repository and read back through it, while counts in plain SQL look at the
 * tables without going through its code. Several tests provoke a failure in the middle of a write
 * to see that nothing of it stays. Others use thousands of rows, because large reads build their
 * rows on several threads. The closing test covers the row helpers alone and needs no database.
 */
#include "DatabaseFixture.h"
#include "Executor.h"
#include "HandlerRows.h"
#include "OutboundRepository.h"
#include "SqlError.h"
#include "TableOps.h"
#include "TestSupport.h"
#include "Transaction.h"

#include <algorithm>
#include <atomic>
#include <numeric>

using namespace db;
using namespace db::testing;
using engine::AppError;

namespace {

// Builds a node with a fixed address and the given name and test results. In these tests a
// negative ok stands for a node that is not usable.
OutboundHandler node(const std::string& tag, double speed = 0, std::int64_t ok = 0, QString country = {}) {
    x::HandlerConfig config;
    config.mutable_outbound()->set_tag(tag);
    config.mutable_outbound()->set_address("192.0.2.1");
    auto row = newOutboundHandler(std::move(config));
    row.speed = speed;
    row.ok = ok;
    row.countryCode = std::move(country);
    return row;
}

class Repository : public DatabaseFixture {
protected:
    // Returns a new repository over the same database at each call, so a read through a second one
    // shows what was stored and not what an object remembered.
    OutboundRepository repository() { return OutboundRepository(database()); }
    template <typename T>
    T wait(QCoro::Task<T> task) {
        // A QCoro task can be moved but not copied, so it is handed on with std::move.
        return awaitTask(std::move(task));
    }
    // Returns the id of the stored row, since the row passed in does not have it yet.
    std::int64_t add(OutboundHandler row) { return wait(repository().addHandlerToDefaultGroup(std::move(row))).id; }
    std::int64_t addSubscription(const QString& link) {
        return wait(repository().insertSubscription(SubscriptionsCompanion::insert("s", link, 0, 0))).id;
    }
    // Reads one integer straight from the tables. Despite the name it takes any query with an
    // integer result, and tests use it for sums such as ok * 10 + speed. The text is captured by
    // value because the task runs elsewhere.
    int count(const QString& sql) {
        return onWorker([sql](Connection& c) { return queryInt(c, sql); });
    }
    QStringList tags(const QList<OutboundHandler>& rows) {
        QStringList out;
        for (const auto& row : rows) out << rowHandlerTag(row);
        return out;
    }
};

TEST_F(Repository, GetHandlersAppliesOnlyTheGivenFilters) {
    add(node("slow", 1, 1, "JP"));
    add(node("fast", 9, 1, "US"));
    add(node("broken", 20, -1));
    add(node("new", 0, 0));
    add(node("mid", 5, 2, "DE"));
    auto r = repository();
    EXPECT_EQ(wait(r.getHandlers()).size(), 5);
    // usable drops the broken node with ok -1 although its speed of 20 is the highest. The others
    // sort by falling speed, 9, 5, 1, 0, and the limit keeps the first two, so the filter has to
    // come before the limit.
    EXPECT_EQ(tags(wait(r.getHandlers({.usable = true, .limit = 2, .orderBySpeed = true}))),
              (QStringList{"fast", "mid"}));
    EXPECT_EQ(tags(wait(r.getHandlers({.countryCode = QString(""), .ok = 0}))), QStringList{"new"});
    // Zero counts as usable: of the five nodes only the one with ok -1 is missing.
    EXPECT_EQ(wait(r.getHandlers({.usable = true})).size(), 4);

    // A visit sees the same rows, in the same order, as the read with that filter.
    for (const HandlerFilter& filter : std::vector<HandlerFilter>{
             {}, {.usable = true, .orderBySpeed = true}, {.usable = true, .limit = 2, .orderBySpeed = true}}) {
        QList<OutboundHandler> visited;
        // The function fills a local list by reference, which is fine because wait() returns after
        // the visit has ended.
        wait(r.visitHandlers(filter, [&visited](OutboundHandler&& row) { visited.push_back(std::move(row)); }));
        EXPECT_EQ(tags(visited), tags(wait(r.getHandlers(filter))));
    }
}

TEST_F(Repository, UpdateHandlerSetsOnlyTheGivenColumns) {
    const auto id = add(node("a", 3, 1, "JP"));
    auto r = repository();
    // With no column given there is nothing to write, and the result is empty, just as for an id
    // that does not exist. Callers cannot tell the two apart by the result.
    EXPECT_FALSE(wait(r.updateHandler(id, {})).has_value());
    EXPECT_FALSE(wait(r.updateHandler(9999, {.ok = 1})).has_value());
    const auto row = wait(r.updateHandler(id, {.ok = -2, .ping = 80, .pingTestTime = 1700000000}));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->ok, -2);
    EXPECT_EQ(row->ping, 80);
    // Speed and country were not part of the update and keep the values the node was added with.
    EXPECT_EQ(row->speed, 3);
    EXPECT_EQ(row->countryCode, "JP");
    EXPECT_EQ(count("SELECT ping_test_time FROM outbound_handlers"), 1700000000);
}

TEST_F(Repository, UpdateHandlersWritesEachInTheGivenOrderInOneTransaction) {
    const auto a = add(node("a", 3, 1, "JP"));
    const auto b = add(node("b", 4, 1));
    auto r = repository();
    // Node a first gets ok -1 and speed 0, then ok 2, which gives 2 * 10 + 0 = 20; in the reverse
    // order it would be -10. The empty change for b has to be skipped without stopping the one
    // that follows it.
    wait(r.updateHandlers({{a, {.ok = -1, .speed = 0.0}}, {b, {}}, {a, {.ok = 2}}, {b, {.countryCode = "US"}}}));
    EXPECT_EQ(count(QString("SELECT ok * 10 + speed FROM outbound_handlers WHERE id = %1").arg(a)), 20) << "the later wins";
    EXPECT_EQ(count(QString("SELECT country_code = 'US' AND ok = 1 FROM outbound_handlers WHERE id = %1").arg(b)), 1);
    // The trigger rejects a ping of 7, so in the next call the second update fails after the first
    // has been written. ABORT undoes just the failing statement; for the ok of a to return to 2,
    // the whole call must be one transaction that rolls back.
    onWorker([](Connection& c) { c.exec("CREATE TRIGGER refuse BEFORE UPDATE OF ping ON outbound_handlers "
                                        "WHEN NEW.ping = 7 BEGIN SELECT RAISE(ABORT, 'refused'); END"); });
    EXPECT_ANY_THROW(wait(r.updateHandlers({{a, {.ok = 1}}, {b, {.ping = 7}}})));
    EXPECT_EQ(count(QString("SELECT ok FROM outbound_handlers WHERE id = %1").arg(a)), 2) << "all or nothing";
}

TEST_F(Repository, AConfigurationThatDoesNotParseReadsAsAnEmptyOne) {
    const auto good = add(node("good"));
    const auto bad = add(node("bad", 2, 1, "JP"));
    onWorker([bad](Connection& c) {
        // Replaces the stored bytes in SQL, since the repository itself would write a
        // configuration that parses.
        c.exec(QString("UPDATE outbound_handlers SET config = x'ffffffff0a' WHERE id = %1").arg(bad));
    });
    const auto rows = wait(repository().getHandlers());
    ASSERT_EQ(rows.size(), 2) << "one bad row does not hide the others";
    EXPECT_EQ(rowHandlerTag(rows[0]), "good");
    // The damaged row is returned with an empty configuration while its id and other columns are
    // still read from the table, so it can be shown and dealt with.
    EXPECT_EQ(rows[1].config.handler_case(), x::HandlerConfig::HANDLER_NOT_SET);
    EXPECT_EQ(rows[1].countryCode, "JP");
    EXPECT_EQ(rows[1].id, bad);
    EXPECT_NE(good, bad);
}

// Large reads make their rows on several threads: every row must still be its own, in order,
// with a bad configuration costing only that row's.
TEST_F(Repository, ALargeReadKeepsEachRowItsOwnAndOnlyTheBadConfigurationsEmpty) {
    constexpr int kRows = 4321;
    // The values of a row are derived from its index: row 5 is called n5 and has speed 5, ok 2 and
    // country C5. A row that picked up a column from its neighbour is noticed that way.
    QList<OutboundHandler> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back(node("n" + std::to_string(i), i, i % 3, i % 2 ? QString("C%1").arg(i) : QString()));
    wait(repository().addHandlersToGroup(rows, "big"));
    onWorker([](Connection& c) {
        // Damages ids 97, 194 and so on up to 4268, which makes 44 rows. The server address is
        // changed along with the configuration, so the check below can tell that the empty
        // configuration belongs to the right row.
        c.exec("UPDATE outbound_handlers SET config = x'ffffffff0a', server_ip = 'bad' WHERE id % 97 = 0");
    });
    // Reading everything and reading one group are checked alike, as the group holds the same
    // rows.
    for (const auto& read : {wait(repository().getHandlers()), wait(repository().getGroupHandlers("big"))}) {
        ASSERT_EQ(read.size(), kRows);
        for (int i = 0; i < kRows; ++i) {
            const OutboundHandler& row = read[i];
            // Ids start at 1 in the new table, so row i has id i + 1. ASSERT ends the test at the
            // first row out of place, where EXPECT would go on to print thousands of failures.
            ASSERT_EQ(row.id, i + 1);
            EXPECT_EQ(row.speed, i);
            EXPECT_EQ(row.ok, i % 3);
            EXPECT_EQ(row.countryCode, i % 2 ? QString("C%1").arg(i) : QString());
            if (row.id % 97 == 0) {
                EXPECT_EQ(row.serverIp, "bad");
                EXPECT_EQ(row.config.handler_case(), x::HandlerConfig::HANDLER_NOT_SET) << "row " << row.id;
            } else {
                EXPECT_EQ(rowHandlerTag(row), QString("n%1").arg(i)) << "row " << row.id;
            }
        }
    }
}

// Names come from links and subscriptions, which the core writes as they were: the marks that
// reverse what follows them leave every name on reading, other text stays as it is.
TEST_F(Repository, NodeNamesReadWithoutBidirectionalMarks) {
    const auto reversed = add(node("\u202Etxt.exe"));
    // Isolates and single direction marks have to go as well, at the end of a name as much as
    // inside it, which leaves just the two letters.
    add(node("\u2066a\u2069\u200Eb\u200F\u061C"));
    // The ellipsis U+2026 and the dash U+2014 lie in the same Unicode block as most of the marks
    // and must stay, so the filter cannot simply drop a whole range.
    add(node("东京 \u2026 \u2014 🚀"));
    x::HandlerConfig chain;
    chain.mutable_chain()->set_tag("\u202Bchain");
    // The escape takes exactly four hex digits, so this is the mark U+202A followed by the digit
    // 1. Names of chain members need the same treatment as the name of the chain.
    chain.mutable_chain()->add_handlers()->set_tag("hop\u202A1");
    chain.mutable_chain()->add_handlers()->set_tag("hop2\u202C\u202D");
    add(newOutboundHandler(std::move(chain)));

    const auto rows = wait(repository().getHandlers());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(tags(rows), (QStringList{"txt.exe", "ab", QString::fromUtf8("东京 \u2026 \u2014 🚀"), "chain"}));
    EXPECT_EQ(rows[3].config.chain().handlers(0).tag(), "hop1");
    EXPECT_EQ(rows[3].config.chain().handlers(1).tag(), "hop2");
    // Reading a single row by id has to remove the marks too, not just the list read above.
    EXPECT_EQ(wait(repository().getHandler(reversed))->config.outbound().tag(), "txt.exe");
}

TEST_F(Repository, SetHandlersResultAndSelection) {
    const auto a = add(node("a", 3, 1));
    const auto b = add(node("b", 4, 1));
    const auto untouched = add(node("c", 5, 1));  // not a target of any call below
    auto r = repository();
    // Neither an empty id list nor an empty change may touch a row. In particular, no ids must not
    // be taken to mean every node, so all three still have ok 1.
    wait(r.setHandlersResult({}, {.ok = 0}));
    wait(r.setHandlersResult({a, b}, {}));
    EXPECT_EQ(count("SELECT count(*) FROM outbound_handlers WHERE ok = 1"), 3);
    wait(r.setHandlersResult({a, b}, {.ping = 0, .ok = 0}));
    // Speeds 3 and 4 are still above zero, which shows that resetting ok and ping left the speed
    // alone.
    EXPECT_EQ(count("SELECT count(*) FROM outbound_handlers WHERE ok = 0 AND speed > 0"), 2);
    // Node c has ok 1 and speed 5, so 1 * 10 + 5 = 15 as long as nothing was written to it.
    EXPECT_EQ(count(QString("SELECT ok * 10 + speed FROM outbound_handlers WHERE id = %1").arg(untouched)), 15);
    // Here each id comes with its own set of columns, unlike setHandlersResult, which writes one
    // change to several ids.
    wait(r.setSelectedHandlers({{b, OutboundHandlersCompanion{.selected = true}}}));
    EXPECT_EQ(tags(wait(r.getHandlers({.selected = true}))), QStringList{"b"});
}

TEST_F(Repository, ReplaceHandlerKeepsTestTimes) {
    const auto id = add(node("a"));
    onWorker([id](Connection& c) {
        // Four different numbers are stored in the columns that the replacement must leave alone.
        c.exec(QString("UPDATE outbound_handlers SET speed_test_time = 5, ping_test_time = 6, support6 = 1, "
                       "support6_test_time = 7 WHERE id = %1").arg(id));
    });
    auto row = *wait(repository().getHandler(id));
    row.config.mutable_outbound()->set_tag("edited");
    wait(repository().replaceHandler(row));
    EXPECT_EQ(rowHandlerTag(*wait(repository().getHandler(id))), "edited");
    // 5 + 6 + 1 + 7 = 19. A replacement that wrote the row with defaults in these columns would
    // give a smaller sum.
    EXPECT_EQ(count("SELECT speed_test_time + ping_test_time + support6 + support6_test_time FROM outbound_handlers"), 19);
}

TEST_F(Repository, GroupsAndMemberships) {
    auto r = repository();
    // A group that does not exist yet is created by the call, and the second call below adds to
    // it. addHandlerGroup is stricter and throws when the name is taken.
    wait(r.addHandlersToGroup({node("a"), node("b")}, "new group"));
    EXPECT_EQ(tags(wait(r.getGroupHandlers("new group"))), (QStringList{"a", "b"}));
    wait(r.addHandlersToGroup({node("c")}, "new group"));
    EXPECT_EQ(wait(r.getGroupHandlers("new group")).size(), 3);
    EXPECT_THROW(wait(r.addHandlerGroup("new group")), AppError);

    // The lambda is called on the spot so that ids can be const. It holds the three nodes in the
    // order the group returns them.
    const auto ids = [&] {
        std::vector<std::int64_t> out;
        for (const auto& row : wait(r.getGroupHandlers("new group"))) out.push_back(row.id);
        return out;
    }();
    wait(r.addHandlerGroup("other"));
    EXPECT_EQ(wait(r.addHandlerIdsToGroup("other", {ids[0]})), 1);
    // One of the two nodes is already a member and the other is named twice, so a single
    // membership is added; the result counts new memberships, not ids passed in.
    EXPECT_EQ(wait(r.addHandlerIdsToGroup("other", {ids[1], ids[0], ids[1]})), 1) << "only the node not yet in it";
    EXPECT_EQ(wait(r.getGroupHandlers("other")).size(), 2);
    EXPECT_THROW(wait(r.addHandlerIdsToGroup("missing", {ids[0]})), AppError);
    // ids[2] is valid and comes before the bad id, so a membership may already have been written
    // when the call fails. The size of 2 checked next shows that it was undone.
    EXPECT_THROW(wait(r.addHandlerIdsToGroup("other", {ids[2], 999999})), AppError) << "an id that names no node";
    EXPECT_EQ(wait(r.getGroupHandlers("other")).size(), 2) << "nothing of a failed call stays";

    // Deleting a group removes the group and its memberships but no nodes; all three are still
    // listed afterwards.
    wait(r.deleteHandlerGroup("new group"));
    EXPECT_TRUE(wait(r.getGroupHandlers("new group")).isEmpty());
    EXPECT_EQ(wait(r.getHandlers()).size(), 3) << "the nodes stay";
}

TEST_F(Repository, GetHandlersOfEachKindOfSource) {
    auto r = repository();
    const auto sub = addSubscription("https://a");
    // This node belongs to a subscription and to a group, so it has to turn up through either
    // source, but once in the list of all nodes.
    auto fromSubscription = node("from sub");
    fromSubscription.subId = sub;
    wait(r.addHandlersToGroup({fromSubscription, node("grouped")}, "g"));
    const auto info = wait(r.findSubscriptionsByName("s")).front();
    EXPECT_EQ(tags(wait(r.getHandlersOf(SubscriptionInfo(info)))), QStringList{"from sub"});
    EXPECT_EQ(wait(r.getHandlersOf(OutboundHandlerGroup{"g"})).size(), 2);
    EXPECT_EQ(wait(r.getHandlersOf(AllNodesSource{})).size(), 2) << "every node";

    // takeHandlers hands the same rows to a function off the caller's thread; all nodes for All.
    const auto taken = [&](NodeSource source) {
        QStringList names;
        std::atomic<bool> onCallersThread = false;
        // The first function is told the number of rows and sizes the list, the second puts each
        // row at its place. Because the list has its full size beforehand, rows may arrive in any
        // order without the list having to grow.
        wait(r.takeHandlers(std::move(source),
                            {[&](qsizetype count) { names = QStringList(count); },
                             [&](qsizetype place, OutboundHandler&& row) {
                                 if (engine::isUiThread()) onCallersThread = true;
                                 names[place] = rowHandlerTag(row);
                             }}));
        EXPECT_FALSE(onCallersThread);
        // Sorted so that the comparison does not depend on the order of the rows.
        names.sort();
        return names;
    };
    EXPECT_EQ(taken(SubscriptionInfo(info)), QStringList{"from sub"});
    EXPECT_EQ(taken(OutboundHandlerGroup{"g"}), (QStringList{"from sub", "grouped"}));
    EXPECT_EQ(taken(AllNodesSource{}), (QStringList{"from sub", "grouped"}));
}

TEST_F(Repository, TakenRowsOfALargeListAreTheListedRowsEachMadeOnce) {
    // Enough rows for other threads to decode them while the rest are stepped through.
    QList<OutboundHandler> rows;
    for (int i = 0; i < 5000; ++i) rows.push_back(node("n" + std::to_string(i), i % 7, i % 3 - 1, "JP"));
    auto r = repository();
    wait(r.addHandlersToGroup(std::move(rows), "g"));
    const auto listed = wait(r.getHandlers());
    // One counter per place. The vector is created at its full size because atomics cannot be
    // moved, which growing it would require.
    std::vector<std::atomic<int>> made(listed.size());
    QList<OutboundHandler> taken;
    std::vector<qsizetype> sizes;
    // The first function must be called once and before the rows, as it makes room in taken. Each
    // later call writes its own element, so the calls need no lock among themselves.
    wait(r.takeHandlers(AllNodesSource{}, {[&](qsizetype count) {
                                               sizes.push_back(count);
                                               taken.resize(count);
                                           },
                                           [&](qsizetype place, OutboundHandler&& row) {
                                               ++made[std::size_t(place)];
                                               taken[place] = std::move(row);
                                           }}));
    EXPECT_EQ(sizes, std::vector<qsizetype>{listed.size()});
    // Exactly 1 everywhere: a 0 would be a row left out, a 2 a row made by two threads.
    EXPECT_TRUE(std::all_of(made.begin(), made.end(), [](const auto& times) { return times == 1; }));
    ASSERT_EQ(taken.size(), listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        ASSERT_EQ(taken[i].id, listed[i].id) << i;
        // Comparing the serialized bytes covers the whole configuration, not just the name.
        EXPECT_EQ(taken[i].config.SerializeAsString(), listed[i].config.SerializeAsString()) << i;
        EXPECT_EQ(taken[i].countryCode, listed[i].countryCode);
        EXPECT_EQ(taken[i].ok, listed[i].ok);
    }

    // A row that cannot be made fails the read, which ends once no thread makes rows any more.
    std::atomic<int> making = 0;
    // Each call raises making and lowers it again, except for place 2500, which throws in between.
    // If the read ended while another thread was still inside the function, making could be above
    // 1 here, and that thread would go on using variables of a test that had moved on.
    EXPECT_THROW(wait(r.takeHandlers(AllNodesSource{}, {[](qsizetype) {},
                                                        [&](qsizetype place, OutboundHandler&&) {
                                                            ++making;
                                                            if (place == 2500) throw AppError("cannot make it");
                                                            --making;
                                                        }})),
                 AppError);
    EXPECT_EQ(making, 1) << "only the row that failed was left unfinished";
}

TEST_F(Repository, ReadingByIdsReturnsEveryAskedRowOfAListLongerThanAChunk) {
    // Past two chunks of the read, with the last one short: each chunk's first and last row count.
    QList<OutboundHandler> rows;
    for (int i = 0; i < 1001; ++i) rows.push_back(node("n" + std::to_string(i)));
    auto r = repository();
    wait(r.addHandlersToGroup(std::move(rows), "g"));
    std::vector<std::int64_t> ids;
    for (const auto& row : wait(r.getHandlers())) ids.push_back(row.id);
    ASSERT_EQ(ids.size(), 1001u);
    std::sort(ids.begin(), ids.end());
    // The ids are asked for in descending order, with an unknown one at the end, so the read
    // cannot rely on sorted or complete input.
    std::vector<std::int64_t> asked(ids.rbegin(), ids.rend());
    asked.push_back(ids.back() + 1000);  // no such row
    std::vector<std::int64_t> read;
    for (const auto& row : wait(r.getHandlersByIds(asked))) read.push_back(row.id);
    // No order is expected of the result, so it is sorted before comparing. Equality then means
    // that no row is missing, none comes twice, and the unknown id added nothing.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, ids);
    EXPECT_TRUE(wait(r.getHandlersByIds({})).isEmpty());
}

TEST_F(Repository, DeletingASubscriptionTakesItsNodesAndMemberships) {
    auto r = repository();
    const auto sub = addSubscription("https://a");
    auto row = node("n");
    row.subId = sub;
    const auto id = add(row);
    // A node without this subscription, to show that the delete does not reach further than it
    // should.
    add(node("kept"));
    wait(r.deleteSubscriptionWithHandlers(sub));
    EXPECT_EQ(count(QString("SELECT count(*) FROM outbound_handlers WHERE sub_id = %1").arg(sub)), 0);
    // The membership in the default group, which add() created, has to go with the node, or a
    // relation would point at a node that no longer exists.
    EXPECT_EQ(count(QString("SELECT count(*) FROM outbound_handler_group_relations WHERE handler_id = %1").arg(id)), 0);
    EXPECT_EQ(wait(r.getHandlers()).size(), 1);
}

TEST_F(Repository, DeleteHandlersTakesLongIdListsInOneTransaction) {
    // An empty list is allowed and deletes nothing.
    EXPECT_NO_THROW(wait(repository().deleteHandlers({})));
    const int total = 33000;  // past SQLite's limit of bound parameters in one statement
    onWorker([total](Connection& c) {
        // One transaction for the 33000 inserts avoids a commit per row. The prepared statement is
        // used again each time and has to be reset before its next run.
        inTransaction(c, [&](Connection& t) {
            auto s = t.prepare("INSERT INTO outbound_handlers (selected, country_code, sni, server_ip, config) "
                               "VALUES (0, '', '', '', x'')");
            for (int i = 0; i < total; ++i) {
                s.run();
                s.reset();
            }
        });
    });
    std::vector<std::int64_t> ids(total - 1);
    // Fills in the ids 1 to 32999. The new table numbers its rows from 1, so the row with id 33000
    // is the one left over.
    std::iota(ids.begin(), ids.end(), 1);
    wait(repository().deleteHandlers(ids));
    EXPECT_EQ(count("SELECT count(*) FROM outbound_handlers"), 1);
}

TEST_F(Repository, SubscriptionsInsertEditFindAndErrors) {
    auto r = repository();
    const auto inserted = wait(r.insertSubscription(SubscriptionsCompanion::insert("Sub 1", "https://a", 0, 0)));
    EXPECT_GT(inserted.id, 0);
    EXPECT_EQ(inserted.website, "");
    try {
        // The name differs and the link is the same, so the unique constraint that fails here is
        // the one on the link.
        wait(r.insertSubscription(SubscriptionsCompanion::insert("other", "https://a", 0, 0)));
        FAIL();
    } catch (const AppError& e) {
        // The SQLite error code is passed through, which lets a caller tell a duplicate from other
        // failures without reading the text.
        EXPECT_EQ(e.code(), kConstraintUnique);
    }
    EXPECT_EQ(wait(r.findSubscriptionsByName("other")).size(), 0);
    const auto edited = wait(r.editSubscription(inserted.id, "https://b", "renamed"));
    EXPECT_EQ(edited.link, "https://b");
    EXPECT_EQ(edited.name, "renamed");
    // Editing an unknown subscription throws, whereas updateHandler answers an unknown id with an
    // empty result.
    EXPECT_THROW(wait(r.editSubscription(999, "https://c", "x")), AppError);
    EXPECT_EQ(wait(r.findSubscriptionsByName("renamed")).size(), 1);
}

TEST_F(Repository, WatchSubscriptionsEmitsOnListenAndAfterEachChange) {
    auto r = repository();
    std::vector<int> sizes;
    auto subscription = r.watchSubscriptions().subscribe([&](const QList<SubscriptionInfo>& list) {
        sizes.push_back(static_cast<int>(list.size()));
    });
    // The first list must have arrived before anything changes; otherwise the empty state and the
    // first insert could fall together into one emission.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return sizes.size() == 1; }));
    const auto id = addSubscription("https://a");
    wait(r.editSubscription(id, "https://b", "n"));
    wait(r.deleteSubscriptionWithHandlers(id));
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return sizes.size() == 4; }));
    // Zero on listening, 1 after the insert, 1 again after the edit, which changes no count but
    // must still be announced, and 0 after the delete. The delete affects several tables yet is
    // expected to emit once.
    EXPECT_EQ(sizes, (std::vector<int>{0, 1, 1, 0}));
}

TEST(HandlerRows, CoreTagIsTheRowIdAndTheStoredRowStaysAsItWas) {
    auto row = node("my name");
    row.id = 12;
    // The configuration comes back as a copy in which the row id, written as decimal text,
    // replaces the name. The name in the row is needed for display and must not change.
    const auto config = handlerConfigOfRow(row);
    EXPECT_EQ(config.outbound().tag(), "12");
    EXPECT_EQ(rowHandlerTag(row), "my name");

    OutboundHandler chain;
    chain.id = 13;
    chain.config.mutable_chain()->set_tag("chain name");
    EXPECT_EQ(handlerConfigOfRow(chain).chain().tag(), "13");
    EXPECT_FALSE(rowIsOutbound(chain));
    // Asking a chain for its outbound gives an empty message, so callers can read fields without
    // checking the kind first.
    EXPECT_TRUE(rowOutbound(chain).tag().empty());

    OutboundHandler empty;
    empty.id = 14;
    // With neither kind set there is no tag to write. Calling mutable_chain() regardless would
    // create a chain, since that protobuf accessor sets the field it returns.
    const auto unchanged = handlerConfigOfRow(empty);
    EXPECT_FALSE(unchanged.has_outbound());
    EXPECT_FALSE(unchanged.has_chain()) << "no chain is made up for a row without one";
}

} // namespace
