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
const QString kOther = QStringLiteral("gaming");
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

// Two views of one selector (the drawer's card and the Selector tab's): a change in one shows in
// the other, and a later change in the other keeps it rather than writing its old values back.
TEST_F(SelectorEditsTest, TwoViewsOfOneSelectorFollowTheStoredRow) {
    const auto nodes = storeNodes({QStringLiteral("a")});
    const x::SelectorConfig stored = storeSelector(kName);
    const auto drawer = editsOf(stored);
    const auto tab = editsOf(stored);
    int redrawn = 0;
    QObject::connect(tab.get(), &SelectorEdits::configChanged, [&] { ++redrawn; });
    runTask(drawer->setStrategy(x::SelectorConfig::LEAST_PING));
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return tab->config().strategy() == x::SelectorConfig::LEAST_PING; }));
    EXPECT_GE(redrawn, 1);

    runTask(tab->setBalanceStrategy(x::SelectorConfig::MEMORY));
    runTask(tab->saveSelectorHandlers(nodes[0].id, true));
    const auto now = storedConfig(kName);
    EXPECT_EQ(now->strategy(), x::SelectorConfig::LEAST_PING) << "the drawer's change stays";
    EXPECT_EQ(now->balancestrategy(), x::SelectorConfig::MEMORY);
    EXPECT_EQ(now->filter().handlerids_size(), 1);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return drawer->config().balancestrategy() == x::SelectorConfig::MEMORY; }));
    EXPECT_EQ(drawer->config().SerializeAsString(), now->SerializeAsString());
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

std::vector<std::uint32_t> handlerIdsOf(const x::SelectorConfig& c) {
    return {c.filter().handlerids().begin(), c.filter().handlerids().end()};
}
std::vector<std::string> groupTagsOf(const x::SelectorConfig& c) {
    return {c.filter().grouptags().begin(), c.filter().grouptags().end()};
}
std::vector<std::uint32_t> subIdsOf(const x::SelectorConfig& c) {
    return {c.filter().subids().begin(), c.filter().subids().end()};
}
std::uint32_t id32(std::int64_t id) { return static_cast<std::uint32_t>(id); }

// The writers keep a relation row per choice and the shown lists beside it; the stored
// configuration is not written by them. A second selector holds the same choices: a write
// that reaches past its own selector, value or list position shows there.
TEST_F(SelectorEditsTest, RelationWritersKeepRowsAndListsTogether) {
    const auto nodes = storeNodes({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const std::int64_t paid = storeSubscription(QStringLiteral("paid"));
    const std::int64_t trial = storeSubscription(QStringLiteral("trial"));
    execSql(QStringLiteral("INSERT INTO outbound_handler_groups (name) VALUES ('work'), ('home')"));
    const auto other = editsOf(storeSelector(kOther));
    const auto edits = editsOf(storeSelector(kName));
    for (const auto& selector : {other, edits}) {
        for (const auto& node : nodes) runTask(selector->saveSelectorHandlers(node.id, true));
        runTask(selector->saveSelectorHandlers(nodes[0].id, true)); // twice: one row, one entry
        runTask(selector->saveSelectorGroups(QStringLiteral("work"), true));
        runTask(selector->saveSelectorGroups(QStringLiteral("home"), true));
        runTask(selector->saveSelectorSubscriptions(paid, true));
        runTask(selector->saveSelectorSubscriptions(trial, true));
    }
    for (const QString& selector : {kName, kOther}) {
        SCOPED_TRACE(selector.toStdString());
        EXPECT_EQ(relationRows(kHandlerRelations, selector), 3);
        EXPECT_EQ(relationRows(kGroupRelations, selector), 2);
        EXPECT_EQ(relationRows(kSubscriptionRelations, selector), 2);
    }
    EXPECT_THAT(handlerIdsOf(edits->config()), ElementsAre(id32(nodes[0].id), id32(nodes[1].id), id32(nodes[2].id)));
    EXPECT_THAT(groupTagsOf(edits->config()), ElementsAre("work", "home"));
    EXPECT_THAT(subIdsOf(edits->config()), ElementsAre(id32(paid), id32(trial)));
    // The row holds what shows, so every view of the selector reads the same.
    EXPECT_THAT(handlerIdsOf(*storedConfig(kName)), ElementsAre(id32(nodes[0].id), id32(nodes[1].id), id32(nodes[2].id)));
    for (const Call& call : calls) EXPECT_EQ(call.kind, SelectorChangeKind::filter);

    // The middle node, the first group and the last subscription go, of this selector only.
    runTask(edits->saveSelectorHandlers(nodes[1].id, false));
    runTask(edits->saveSelectorGroups(QStringLiteral("work"), false));
    runTask(edits->saveSelectorSubscriptions(trial, false));
    const auto rowsOf = [&](const char* table, const char* column, const QString& selector, const QString& value) {
        return queryInt(QStringLiteral("SELECT count(*) FROM %1 WHERE selector_name = '%2' AND %3 = %4")
                            .arg(QString::fromUtf8(table), selector, QString::fromUtf8(column), value));
    };
    EXPECT_EQ(relationRows(kHandlerRelations, kName), 2);
    EXPECT_EQ(rowsOf("selector_handler_relations", "handler_id", kName, QString::number(nodes[1].id)), 0);
    EXPECT_EQ(relationRows(kGroupRelations, kName), 1);
    EXPECT_EQ(rowsOf("selector_handler_group_relations", "group_name", kName, QStringLiteral("'work'")), 0);
    EXPECT_EQ(relationRows(kSubscriptionRelations, kName), 1);
    EXPECT_EQ(rowsOf("selector_subscription_relations", "subscription_id", kName, QString::number(trial)), 0);
    EXPECT_THAT(handlerIdsOf(edits->config()), ElementsAre(id32(nodes[0].id), id32(nodes[2].id)));
    EXPECT_THAT(groupTagsOf(edits->config()), ElementsAre("home"));
    EXPECT_THAT(subIdsOf(edits->config()), ElementsAre(id32(paid)));
    EXPECT_EQ(relationRows(kHandlerRelations, kOther), 3);
    EXPECT_EQ(relationRows(kGroupRelations, kOther), 2);
    EXPECT_EQ(relationRows(kSubscriptionRelations, kOther), 2);
    EXPECT_EQ(handlerIdsOf(other->config()).size(), 3u);
    // A later stored change keeps the lists, in its own row only.
    runTask(edits->setAll(false));
    EXPECT_THAT(handlerIdsOf(*storedConfig(kName)), ElementsAre(id32(nodes[0].id), id32(nodes[2].id)));
    EXPECT_THAT(subIdsOf(*storedConfig(kName)), ElementsAre(id32(paid)));
    EXPECT_EQ(storedConfig(kOther)->filter().handlerids_size(), 3);
    EXPECT_TRUE(storedConfig(kOther)->filter().all());
}

// Deleting what a relation names removes its rows by cascade, of every selector, and no other
// rows; the configuration keeps the old name or id. Deleting a selector takes its own rows.
TEST_F(SelectorEditsTest, CascadesRemoveRelationRowsButNotTheListedValues) {
    const auto nodes = storeNodes({QStringLiteral("a"), QStringLiteral("b")});
    const std::int64_t paid = storeSubscription(QStringLiteral("paid"));
    const std::int64_t trial = storeSubscription(QStringLiteral("trial"));
    execSql(QStringLiteral("INSERT INTO outbound_handler_groups (name) VALUES ('work'), ('home')"));
    const auto edits = editsOf(storeSelector(kName));
    const auto other = editsOf(storeSelector(kOther));
    for (const auto& selector : {edits, other}) {
        for (const auto& node : nodes) runTask(selector->saveSelectorHandlers(node.id, true));
        runTask(selector->saveSelectorGroups(QStringLiteral("work"), true));
        runTask(selector->saveSelectorGroups(QStringLiteral("home"), true));
        runTask(selector->saveSelectorSubscriptions(paid, true));
        runTask(selector->saveSelectorSubscriptions(trial, true));
    }
    runTask(edits->setAll(false));

    runTask(m_repository->deleteHandlers({nodes[0].id}));
    runTask(m_repository->deleteHandlerGroup(QStringLiteral("work")));
    execSql(QStringLiteral("DELETE FROM subscriptions WHERE id = %1").arg(paid));
    for (const QString& selector : {kName, kOther}) {
        SCOPED_TRACE(selector.toStdString());
        EXPECT_EQ(relationRows(kHandlerRelations, selector), 1);
        EXPECT_EQ(relationRows(kGroupRelations, selector), 1);
        EXPECT_EQ(relationRows(kSubscriptionRelations, selector), 1);
    }
    const auto stored = storedConfig(kName);
    EXPECT_EQ(stored->filter().handlerids_size(), 2);
    EXPECT_EQ(stored->filter().grouptags_size(), 2);
    EXPECT_EQ(stored->filter().subids_size(), 2);

    EXPECT_EQ(runTask(m_store->deleteSelector(kName)), 1);
    EXPECT_EQ(relationRows(kHandlerRelations, kName), 0);
    EXPECT_EQ(relationRows(kGroupRelations, kName), 0);
    EXPECT_EQ(relationRows(kSubscriptionRelations, kName), 0);
    EXPECT_FALSE(storedConfig(kName));
    EXPECT_EQ(relationRows(kHandlerRelations, kOther), 1);
    EXPECT_EQ(relationRows(kGroupRelations, kOther), 1);
    EXPECT_EQ(relationRows(kSubscriptionRelations, kOther), 1);
    EXPECT_TRUE(storedConfig(kOther));
}

} // namespace
} // namespace nodes::testing
