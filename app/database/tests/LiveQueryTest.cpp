#include "CascadeRules.h"
#include "DatabaseFixture.h"
#include "TestSupport.h"
#include "Transaction.h"

using namespace db;
using namespace db::testing;
using engine::AppError;
using engine::testing::holdsFor;
using engine::testing::processEventsUntil;
using engine::testing::reachesAndStays;

namespace {

struct CascadeCase {
    const char* name;
    TableUpdate change;
    std::set<QString> reached;
};

class Cascades : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(Cascades, ReachTheDependentTables) {
    std::set<QString> tables;
    for (const auto& update : applyCascades({GetParam().change})) tables.insert(update.table);
    EXPECT_EQ(tables, GetParam().reached);
}

using K = UpdateKind;
INSTANTIATE_TEST_SUITE_P(
    All, Cascades,
    ::testing::Values(
        CascadeCase{"group_delete",
                    {"outbound_handler_groups", K::Delete},
                    {"outbound_handler_groups", "outbound_handler_group_relations", "selector_handler_group_relations"}},
        CascadeCase{"domain_set_update", {"atomic_domain_sets", K::Update}, {"atomic_domain_sets", "geo_domains"}},
        CascadeCase{"subscription_insert", {"subscriptions", K::Insert}, {"subscriptions"}},
        CascadeCase{"subscription_delete_is_transitive",
                    {"subscriptions", K::Delete},
                    {"subscriptions", "outbound_handlers", "selector_subscription_relations",
                     "outbound_handler_group_relations", "selector_handler_relations"}},
        CascadeCase{"any_kind_follows_delete_and_update", {"app_sets", K::Any}, {"app_sets", "apps"}},
        CascadeCase{"selector_delete",
                    {"handler_selectors", K::Delete},
                    {"handler_selectors", "selector_handler_relations", "selector_handler_group_relations",
                     "selector_subscription_relations"}},
        CascadeCase{"relation_change_reaches_nothing", {"selector_handler_relations", K::Delete},
                    {"selector_handler_relations"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cascades, AnyKindAlsoReportsTheAffectedKinds) {
    const auto reached = applyCascades({{"atomic_ip_sets", K::Any}});
    EXPECT_TRUE(reached.contains(TableUpdate{"cidrs", K::Delete}));
    EXPECT_TRUE(reached.contains(TableUpdate{"cidrs", K::Update}));
}

class LiveQueries : public DatabaseFixture {
protected:
    void SetUp() override {
        onWorker([](Connection& c) { c.exec("CREATE TABLE IF NOT EXISTS scratch (x)"); });
    }
    // A subscription that counts the rows of subscriptions and records each emission.
    engine::Subscription watchSubscriptionCount(std::vector<int>& seen) {
        return database()
            .watch<int>({"subscriptions"},
                        [](Connection& c) { return queryInt(c, "SELECT count(*) FROM subscriptions"); })
            .subscribe([&seen](const int& n) { seen.push_back(n); });
    }
    void insertSubscription(Connection& c, const QString& link) {
        auto s = c.cached("INSERT INTO subscriptions (name, link, last_update, last_success_update) "
                          "VALUES ('s', ?, 0, 0)");
        s->bindText(1, link);
        s->run();
        c.noteChange("subscriptions", K::Insert);
    }
};

TEST_F(LiveQueries, EmitAtOnceThenOncePerCommittedChange) {
    std::vector<int> seen;
    auto subscription = watchSubscriptionCount(seen);
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen, std::vector<int>{0});

    onWorker([&](Connection& c) { insertSubscription(c, "a"); });
    EXPECT_TRUE(reachesAndStays([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));

    onWorker([&](Connection& c) {
        inTransaction(c, [&](Connection& t) {
            insertSubscription(t, "b");
            insertSubscription(t, "c");
        });
    });
    EXPECT_TRUE(reachesAndStays([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 3})) << "one transaction, one emission";
}

TEST_F(LiveQueries, NeverFireForAnUnrelatedTableOrARolledBackChange) {
    std::vector<int> seen;
    auto subscription = watchSubscriptionCount(seen);
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 1; }));
    onWorker([](Connection& c) {
        c.exec("INSERT INTO scratch VALUES (1)");
        c.noteChange("scratch", K::Insert);
    });
    EXPECT_THROW(onWorker([&](Connection& c) {
                     inTransaction(c, [&](Connection& t) {
                         insertSubscription(t, "a");
                         insertSubscription(t, "a");
                     });
                 }),
                 AppError);
    workerCaughtUp();
    EXPECT_TRUE(holdsFor([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen, std::vector<int>{0});
}

TEST_F(LiveQueries, ReachedThroughCascadeRulesAndAnnouncedChanges) {
    std::vector<int> relations;
    auto subscription = database()
                            .watch<int>({"selector_subscription_relations"},
                                        [](Connection& c) {
                                            return queryInt(c, "SELECT count(*) FROM selector_subscription_relations");
                                        })
                            .subscribe([&](const int& n) { relations.push_back(n); });
    ASSERT_TRUE(processEventsUntil([&] { return relations.size() == 1; }));
    onWorker([](Connection& c) { c.noteChange("subscriptions", K::Delete); });
    EXPECT_TRUE(reachesAndStays([&] { return relations.size() == 2; }));
    EXPECT_EQ(relations.size(), 2u);
    database().propagateTableUpdates({{"selector_subscription_relations", K::Any}});
    EXPECT_TRUE(reachesAndStays([&] { return relations.size() == 3; }));
    EXPECT_EQ(relations.size(), 3u);
}

TEST_F(LiveQueries, EndedSubscriptionGetsNothingMore) {
    std::vector<int> seen;
    {
        auto subscription = watchSubscriptionCount(seen);
        ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 1; }));
    }
    onWorker([&](Connection& c) { insertSubscription(c, "a"); });
    workerCaughtUp();
    EXPECT_TRUE(holdsFor([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen, std::vector<int>{0});
}

TEST_F(LiveQueries, AQueryErrorReachesTheErrorHandler) {
    std::vector<QString> errors;
    auto subscription = database()
                            .watch<int>({"scratch"}, [](Connection& c) { return queryInt(c, "SELECT nope FROM scratch"); })
                            .subscribe([](const int&) {}, [&](const AppError& e) { errors.push_back(e.text()); });
    EXPECT_TRUE(reachesAndStays([&] { return errors.size() == 1; }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front(), "no such column: nope");
}

// The foreign keys of the schema, with enforcement on after the open.
class ForeignKeys : public LiveQueries {
protected:
    void SetUp() override {
        LiveQueries::SetUp();
        onWorker([](Connection& c) {
            c.exec(R"(
                INSERT INTO subscriptions (id, name, link, last_update, last_success_update) VALUES (1, 's', 'l', 0, 0);
                INSERT INTO outbound_handlers (id, selected, country_code, sni, server_ip, config, sub_id)
                    VALUES (10, 0, '', '', '', x'', 1), (11, 0, '', '', '', x'', NULL);
                INSERT OR IGNORE INTO outbound_handler_groups VALUES ('g');
                INSERT INTO outbound_handler_group_relations VALUES ('g', 10), ('g', 11);
                INSERT OR IGNORE INTO handler_selectors VALUES ('sel', x'');
                INSERT INTO selector_handler_relations VALUES ('sel', 10), ('sel', 11);
                INSERT INTO selector_handler_group_relations VALUES ('sel', 'g');
                INSERT INTO selector_subscription_relations VALUES ('sel', 1);
                INSERT OR IGNORE INTO atomic_domain_sets (name) VALUES ('set');
                INSERT INTO geo_domains (geo_domain, domain_set_name) VALUES (x'01', 'set');
            )");
        });
    }
    int count(const QString& table) {
        return onWorker([table](Connection& c) { return queryInt(c, "SELECT count(*) FROM " + table); });
    }
    void exec(const QString& sql) {
        onWorker([sql](Connection& c) { c.exec(sql); });
    }
};

TEST_F(ForeignKeys, DeletingASubscriptionTakesItsNodesAndTheirRelations) {
    exec("DELETE FROM subscriptions WHERE id = 1");
    EXPECT_EQ(count("outbound_handlers"), 1);
    EXPECT_EQ(count("outbound_handler_group_relations"), 1);
    EXPECT_EQ(count("selector_handler_relations"), 1);
    EXPECT_EQ(count("selector_subscription_relations"), 0);
}

TEST_F(ForeignKeys, DeletingAGroupOrSelectorTakesOnlyItsRelations) {
    exec("DELETE FROM outbound_handler_groups WHERE name = 'g'");
    EXPECT_EQ(count("outbound_handler_group_relations"), 0);
    EXPECT_EQ(count("selector_handler_group_relations"), 0);
    EXPECT_EQ(count("outbound_handlers"), 2);
    exec("DELETE FROM handler_selectors WHERE name = 'sel'");
    EXPECT_EQ(count("selector_handler_relations"), 0);
    EXPECT_EQ(count("selector_subscription_relations"), 0);
    EXPECT_EQ(count("subscriptions"), 1);
}

TEST_F(ForeignKeys, RenamingASetMovesItsEntriesAndDeletingItRemovesThem) {
    exec("UPDATE atomic_domain_sets SET name = 'renamed' WHERE name = 'set'");
    EXPECT_EQ(onWorker([](Connection& c) {
                  auto s = c.prepare("SELECT domain_set_name FROM geo_domains");
                  s.step();
                  return s.columnText(0);
              }),
              "renamed");
    exec("DELETE FROM atomic_domain_sets WHERE name = 'renamed'");
    EXPECT_EQ(count("geo_domains"), 0);
}

TEST_F(ForeignKeys, ARelationToAMissingRowIsRefused) {
    try {
        exec("INSERT INTO selector_handler_relations VALUES ('sel', 999)");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.code(), 787);  // SQLITE_CONSTRAINT_FOREIGNKEY
    }
}

} // namespace
