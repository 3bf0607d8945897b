#include "SelectorsFixture.h"

#include "AppError.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

namespace nodes::testing {
namespace {

using engine::testing::failureOf;
using engine::testing::runTask;
using ::testing::ElementsAre;

const QString kName = QStringLiteral("streaming");
const QString kHandlerRelations = QStringLiteral("selector_handler_relations");
const QString kGroupRelations = QStringLiteral("selector_handler_group_relations");
const QString kSubscriptionRelations = QStringLiteral("selector_subscription_relations");

class SelectorEditsTest : public SelectorsFixture {};

// Each of the four stored changes is written before the shown configuration takes it, and its
// callback comes last, with the configuration the database already holds.
TEST_F(SelectorEditsTest, EachChangeIsStoredThenShownThenCalledBack) {
    const auto edits = editsOf(storeSelector(kName));
    runTask(edits->setAll(false));
    runTask(edits->setStrategy(x::SelectorConfig::LEAST_PING));
    runTask(edits->setBalanceStrategy(x::SelectorConfig::MEMORY));
    runTask(edits->addLandHandler(7));

    const x::SelectorConfig& shown = edits->config();
    EXPECT_FALSE(shown.filter().all());
    EXPECT_EQ(shown.strategy(), x::SelectorConfig::LEAST_PING);
    EXPECT_EQ(shown.balancestrategy(), x::SelectorConfig::MEMORY);
    EXPECT_THAT(chainOf(shown), ElementsAre(7u));
    EXPECT_EQ(storedConfig(kName)->SerializeAsString(), shown.SerializeAsString());
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, SelectorChangeKind::filter);
    EXPECT_EQ(calls[1].kind, SelectorChangeKind::selector);
    EXPECT_EQ(calls[2].kind, SelectorChangeKind::balancer);
    EXPECT_EQ(calls[3].kind, SelectorChangeKind::selector);
    for (const Call& call : calls) {
        ASSERT_TRUE(call.storedThen);
        EXPECT_EQ(call.storedThen->SerializeAsString(), call.config.SerializeAsString());
    }
}

// Two changes asked at once both stay: the second is applied to what the first left.
TEST_F(SelectorEditsTest, OverlappingChangesOfOneSelectorBothStay) {
    const auto edits = editsOf(storeSelector(kName));
    QCoro::Task<> strategy = edits->setStrategy(x::SelectorConfig::ALL_OK);
    QCoro::Task<> balance = edits->setBalanceStrategy(x::SelectorConfig::MEMORY);
    QCoro::Task<> chain = edits->addLandHandler(3);
    runTask(std::move(chain));
    runTask(std::move(balance));
    runTask(std::move(strategy));

    const auto stored = storedConfig(kName);
    EXPECT_EQ(stored->strategy(), x::SelectorConfig::ALL_OK);
    EXPECT_EQ(stored->balancestrategy(), x::SelectorConfig::MEMORY);
    EXPECT_THAT(chainOf(*stored), ElementsAre(3u));
    ASSERT_EQ(calls.size(), 3u); // in the order asked
    EXPECT_EQ(calls[0].kind, SelectorChangeKind::selector);
    EXPECT_EQ(calls[1].kind, SelectorChangeKind::balancer);
    EXPECT_EQ(calls[2].config.SerializeAsString(), stored->SerializeAsString());
}

// A refused write leaves the shown configuration as it was and calls nothing; the next change
// still runs.
TEST_F(SelectorEditsTest, AFailedWriteChangesNothingShownAndTheNextChangeRuns) {
    const auto edits = editsOf(storeSelector(kName));
    execSql(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON handler_selectors "
                       "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    const auto failure = failureOf(edits->setStrategy(x::SelectorConfig::ALL_OK));
    ASSERT_TRUE(failure);
    EXPECT_THAT(failure->text().toStdString(), ::testing::HasSubstr("disk is full"));
    EXPECT_EQ(edits->config().strategy(), x::SelectorConfig::ALL);
    EXPECT_TRUE(calls.empty());
    execSql(QStringLiteral("DROP TRIGGER refuse"));
    runTask(edits->setBalanceStrategy(x::SelectorConfig::MEMORY)); // the refused change holds no turn
    EXPECT_EQ(storedConfig(kName)->balancestrategy(), x::SelectorConfig::MEMORY);
    EXPECT_EQ(storedConfig(kName)->strategy(), x::SelectorConfig::ALL);
}

TEST_F(SelectorEditsTest, RemovingFromTheChainTakesTheFirstOccurrenceOnly) {
    const auto edits = editsOf(storeSelector(kName));
    for (const std::int64_t id : {4, 5, 4}) runTask(edits->addLandHandler(id));
    runTask(edits->removeLandHandler(4));
    EXPECT_THAT(chainOf(edits->config()), ElementsAre(5u, 4u));
    runTask(edits->removeLandHandler(99)); // not in the chain: stored as it is
    EXPECT_THAT(chainOf(*storedConfig(kName)), ElementsAre(5u, 4u));
}

// The writers keep a relation row per choice and the shown lists beside it; the stored
// configuration is not written by them.
TEST_F(SelectorEditsTest, RelationWritersKeepRowsAndListsTogether) {
    const auto nodes = storeNodes({QStringLiteral("a"), QStringLiteral("b")});
    const std::int64_t subscription = storeSubscription(QStringLiteral("paid"));
    execSql(QStringLiteral("INSERT INTO outbound_handler_groups (name) VALUES ('work')"));
    const auto edits = editsOf(storeSelector(kName));

    runTask(edits->saveSelectorHandlers(nodes[0].id, true));
    runTask(edits->saveSelectorHandlers(nodes[0].id, true)); // twice: one row, one entry
    runTask(edits->saveSelectorHandlers(nodes[1].id, true));
    runTask(edits->saveSelectorGroups(QStringLiteral("work"), true));
    runTask(edits->saveSelectorSubscriptions(subscription, true));
    EXPECT_EQ(relationRows(kHandlerRelations, kName), 2);
    EXPECT_EQ(relationRows(kGroupRelations, kName), 1);
    EXPECT_EQ(relationRows(kSubscriptionRelations, kName), 1);
    const auto& filter = edits->config().filter();
    EXPECT_THAT(std::vector<std::uint32_t>(filter.handlerids().begin(), filter.handlerids().end()),
                ElementsAre(static_cast<std::uint32_t>(nodes[0].id), static_cast<std::uint32_t>(nodes[1].id)));
    EXPECT_THAT(std::vector<std::string>(filter.grouptags().begin(), filter.grouptags().end()), ElementsAre("work"));
    EXPECT_THAT(std::vector<std::uint32_t>(filter.subids().begin(), filter.subids().end()),
                ElementsAre(static_cast<std::uint32_t>(subscription)));
    EXPECT_EQ(storedConfig(kName)->filter().handlerids_size(), 0);
    for (const Call& call : calls) EXPECT_EQ(call.kind, SelectorChangeKind::filter);

    runTask(edits->saveSelectorHandlers(nodes[0].id, false));
    runTask(edits->saveSelectorGroups(QStringLiteral("work"), false));
    EXPECT_EQ(relationRows(kHandlerRelations, kName), 1);
    EXPECT_EQ(relationRows(kGroupRelations, kName), 0);
    EXPECT_THAT(std::vector<std::uint32_t>(filter.handlerids().begin(), filter.handlerids().end()),
                ElementsAre(static_cast<std::uint32_t>(nodes[1].id)));
    EXPECT_EQ(filter.grouptags_size(), 0);
    // The next stored change writes the lists as they stand.
    runTask(edits->setAll(false));
    EXPECT_EQ(storedConfig(kName)->filter().handlerids_size(), 1);
    EXPECT_EQ(storedConfig(kName)->filter().subids_size(), 1);
}

// Deleting what a relation names removes the row by cascade; the configuration keeps the old
// name or id. Deleting the selector takes all its relation rows.
TEST_F(SelectorEditsTest, CascadesRemoveRelationRowsButNotTheListedValues) {
    const auto nodes = storeNodes({QStringLiteral("a")});
    const std::int64_t subscription = storeSubscription(QStringLiteral("paid"));
    execSql(QStringLiteral("INSERT INTO outbound_handler_groups (name) VALUES ('work')"));
    const auto edits = editsOf(storeSelector(kName));
    runTask(edits->saveSelectorHandlers(nodes[0].id, true));
    runTask(edits->saveSelectorGroups(QStringLiteral("work"), true));
    runTask(edits->saveSelectorSubscriptions(subscription, true));
    runTask(edits->setAll(false));

    runTask(m_repository->deleteHandlers({nodes[0].id}));
    runTask(m_repository->deleteHandlerGroup(QStringLiteral("work")));
    execSql(QStringLiteral("DELETE FROM subscriptions WHERE id = %1").arg(subscription));
    EXPECT_EQ(relationRows(kHandlerRelations, kName), 0);
    EXPECT_EQ(relationRows(kGroupRelations, kName), 0);
    EXPECT_EQ(relationRows(kSubscriptionRelations, kName), 0);
    const auto stored = storedConfig(kName);
    EXPECT_EQ(stored->filter().handlerids_size(), 1);
    EXPECT_EQ(stored->filter().grouptags_size(), 1);
    EXPECT_EQ(stored->filter().subids_size(), 1);

    const auto more = storeNodes({QStringLiteral("b")});
    runTask(edits->saveSelectorHandlers(more[0].id, true));
    EXPECT_EQ(runTask(m_store->deleteSelector(kName)), 1);
    EXPECT_EQ(relationRows(kHandlerRelations, kName), 0);
    EXPECT_FALSE(storedConfig(kName));
}

} // namespace
} // namespace nodes::testing
