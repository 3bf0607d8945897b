#include "SelectorList.h"

#include "SelectorsFixture.h"

#include "AppError.h"
#include "CoreController.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

namespace nodes::testing {
namespace {

using engine::testing::failureOf;
using engine::testing::runTask;
using ::testing::ElementsAre;

// Limits the recorded calls to those that change selectors, so other requests, such as those made
// by connecting, cannot upset the comparisons.
const QStringList kSelectorRpcs{QStringLiteral("ChangeSelector"), QStringLiteral("UpdateSelectorFilter"),
                                QStringLiteral("UpdateSelectorBalancer")};
const QString kDuplicate = QStringLiteral("Selector name cannot be duplicated");

class SelectorListTest : public SelectorsFixture {
protected:
    // The base fixture goes first because the list is built from the store and the stack, which
    // are dereferenced here.
    void SetUp() override {
        SelectorsFixture::SetUp();
        m_list = std::make_unique<SelectorList>(
            SelectorListServices{*m_store, m_stack->coreController(), m_stack->messages});
    }
    // The list is released before the base fixture takes down what it was built from; left to the
    // destructor, it would outlive that teardown.
    void TearDown() override {
        m_list.reset();
        SelectorsFixture::TearDown();
    }
    // Connected with a node stored: without one the connect would say traffic goes direct.
    void connectWithANode() {
        storeNode(sampleNode(QStringLiteral("n")));
        connectCore();
    }
    // Reads the list in memory, while storedNames() queries the store again; comparing both shows
    // whether a change reached one side only.
    QStringList names() const {
        QStringList names;
        for (const auto& s : m_list->selectors()) names << s->name();
        return names;
    }
    QStringList selectorCalls() const { return m_stack->devcore().calls(kSelectorRpcs); }
    QStringList storedNames() {
        QStringList names;
        for (const auto& row : runTask(m_store->loadSelectors())) names << row.name;
        return names;
    }

    std::unique_ptr<SelectorList> m_list;
};

TEST_F(SelectorListTest, LoadsEveryRowInStoredOrder) {
    storeSelector(QStringLiteral("b"));
    storeSelector(QStringLiteral("a"));
    runTask(m_list->load());
    // The first name is there without this test storing it. "b" before "a" shows that rows keep
    // the order they were stored in and are not sorted by name.
    EXPECT_THAT(names(), ElementsAre(QString::fromUtf8("代理"), QStringLiteral("b"), QStringLiteral("a")));
}

// A new selector is stored and shown as all nodes, strategy ALL, balance RANDOM, no chain.
TEST_F(SelectorListTest, AddStoresANewSelectorOverAllNodes) {
    runTask(m_list->load());
    runTask(m_list->addSelector(QStringLiteral("video")));
    EXPECT_THAT(names(), ElementsAre(QString::fromUtf8("代理"), QStringLiteral("video")));
    const auto stored = storedConfig(QStringLiteral("video"));
    // Stops the test here if the row is missing, since the lines below dereference the optional.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->tag(), "video");
    EXPECT_TRUE(stored->filter().all());
    EXPECT_EQ(stored->strategy(), x::SelectorConfig::ALL);
    EXPECT_EQ(stored->balancestrategy(), x::SelectorConfig::RANDOM);
    EXPECT_EQ(stored->landhandlers_size(), 0);
    EXPECT_TRUE(m_stack->messages.shown.isEmpty());
}

// Names are compared as entered against the list: an equal one is refused, one that differs
// in case or spaces is a new selector.
TEST_F(SelectorListTest, ANameInTheListIsRefusedWithTheDuplicateMessage) {
    runTask(m_list->load());
    runTask(m_list->addSelector(QStringLiteral("video")));
    for (const QString& name : {QString::fromUtf8("代理"), QStringLiteral("video")}) {
        // Shown messages pile up, so they are cleared before each attempt; otherwise the second
        // name would find two messages.
        m_stack->messages.shown.clear();
        runTask(m_list->addSelector(name));
        EXPECT_THAT(m_stack->messages.shown, ElementsAre(kDuplicate)) << name.toStdString();
    }
    m_stack->messages.language = settings::Language::zh;
    m_stack->messages.shown.clear();
    runTask(m_list->addSelector(QStringLiteral("video")));
    EXPECT_THAT(m_stack->messages.shown, ElementsAre(QString::fromUtf8("选择器名称不能重复")));
    runTask(m_list->addSelector(QStringLiteral("Video")));
    runTask(m_list->addSelector(QStringLiteral("video ")));
    // Asks the store and not the list: the refused attempts must leave no extra row behind.
    EXPECT_THAT(storedNames(), ElementsAre(QString::fromUtf8("代理"), QStringLiteral("video"), QStringLiteral("Video"),
                                           QStringLiteral("video ")));
}

// A name stored elsewhere after the page read its list: the insert changes nothing, so the page
// says so and shows what is stored, and the core hears nothing.
TEST_F(SelectorListTest, ANameStoredMeanwhileGivesTheMessageAndAReload) {
    // Puts the name in use and connects, so that a core call would be possible; without both, the
    // silence checked at the end would prove nothing.
    useInCustomMode(QStringLiteral("late"));
    connectWithANode();
    runTask(m_list->load());
    // Written straight to the store after load(), so the list does not know the name and only the
    // insert itself can find the clash.
    x::SelectorConfig elsewhere = storeSelector(QStringLiteral("late"));
    elsewhere.set_strategy(x::SelectorConfig::LEAST_PING);
    runTask(m_store->writeConfig(elsewhere));

    runTask(m_list->addSelector(QStringLiteral("late")));
    EXPECT_THAT(m_stack->messages.shown, ElementsAre(kDuplicate));
    EXPECT_THAT(names(), ElementsAre(QString::fromUtf8("代理"), QStringLiteral("late")));
    // A freshly added selector would have strategy ALL. LEAST_PING can only come from the row
    // written elsewhere, which proves the reload.
    EXPECT_EQ(m_list->find(QStringLiteral("late"))->config().strategy(), x::SelectorConfig::LEAST_PING);
    // The condition has to hold over a stretch of time, as a single look could pass just before a
    // late call arrives.
    EXPECT_TRUE(engine::testing::holdsFor([this] { return selectorCalls().isEmpty(); }));
}

// While disconnected every change is stored and nothing is sent.
TEST_F(SelectorListTest, WhileDisconnectedChangesAreStoredAndNothingIsSent) {
    // The selector is in use by the route mode, so the missing connection is the only reason left
    // for sending nothing.
    useInCustomMode(QStringLiteral("video"));
    runTask(m_list->load());
    runTask(m_list->addSelector(QStringLiteral("video")));
    const auto video = m_list->find(QStringLiteral("video"));
    runTask(video->setStrategy(x::SelectorConfig::ALL_OK));
    runTask(video->setBalanceStrategy(x::SelectorConfig::MEMORY));
    runTask(video->setAll(false));
    runTask(m_list->deleteSelector(QStringLiteral("video")));
    EXPECT_FALSE(storedConfig(QStringLiteral("video")));
    EXPECT_EQ(m_stack->devcore().count(QStringLiteral("ChangeSelector")), 0);
    EXPECT_TRUE(selectorCalls().isEmpty());
}

// Connected, a selector the route mode uses reaches the core with each change; one it does not
// use is only stored.
TEST_F(SelectorListTest, ConnectedChangesReachTheCoreOnlyForSelectorsInUse) {
    // The route mode names the selector before it exists, so its very first store, the add,
    // already concerns the core.
    useInCustomMode(QStringLiteral("video"));
    connectWithANode();
    runTask(m_list->load());
    runTask(m_list->addSelector(QStringLiteral("video")));
    runTask(m_list->addSelector(QStringLiteral("unused")));
    const auto video = m_list->find(QStringLiteral("video"));
    runTask(video->setStrategy(x::SelectorConfig::ALL_OK));
    runTask(video->setBalanceStrategy(x::SelectorConfig::MEMORY));
    runTask(video->setAll(false));
    const auto unused = m_list->find(QStringLiteral("unused"));
    runTask(unused->setStrategy(x::SelectorConfig::ALL_OK));
    runTask(unused->setAll(false));

    // The four calls match the four steps on "video" in order: add, strategy, balance, filter. A
    // strategy change goes out as a whole ChangeSelector, while balance and filter have calls of
    // their own. The three steps on "unused" add nothing.
    EXPECT_THAT(selectorCalls(),
                ElementsAre(QStringLiteral("ChangeSelector"), QStringLiteral("ChangeSelector"),
                            QStringLiteral("UpdateSelectorBalancer"), QStringLiteral("UpdateSelectorFilter")));
    const auto changes = m_stack->devcore().requests(QStringLiteral("ChangeSelector"));
    const auto balances = m_stack->devcore().requests(QStringLiteral("UpdateSelectorBalancer"));
    const auto filters = m_stack->devcore().requests(QStringLiteral("UpdateSelectorFilter"));
    ASSERT_EQ(changes.size(), 2);
    ASSERT_EQ(balances.size(), 1);
    ASSERT_EQ(filters.size(), 1);
    // Entry 0 is the add, so entry 1 is the one carrying the new strategy.
    EXPECT_EQ(changes[1][QStringLiteral("selectorsToAdd")][0][QStringLiteral("strategy")].toString(),
              QStringLiteral("ALL_OK"));
    const auto& balance = balances.front();
    EXPECT_EQ(balance[QStringLiteral("tag")].toString(), QStringLiteral("video"));
    EXPECT_EQ(balance[QStringLiteral("balanceStrategy")].toString(), QStringLiteral("MEMORY"));
    const auto& filter = filters.front();
    EXPECT_EQ(filter[QStringLiteral("tag")].toString(), QStringLiteral("video"));
    // Shows that "unused" was skipped only towards the core; its change is in the store.
    EXPECT_EQ(storedConfig(QStringLiteral("unused"))->strategy(), x::SelectorConfig::ALL_OK);
}

// The card goes as soon as the row is deleted; the core's refusal still comes out after.
TEST_F(SelectorListTest, ADeletedSelectorLeavesTheListEvenWhenTheCoreRefuses) {
    connectWithANode();
    runTask(m_list->load());
    storeSelector(QStringLiteral("old"));
    runTask(m_list->load());
    // Set after connecting, so that the connection itself is not disturbed and the refusal meets
    // the delete.
    m_stack->devcore().configure(QStringLiteral(R"({"failures": {"ChangeSelector": {"message": "core refused"}}})"));

    // failureOf hands back the error the coroutine ended with, so the test can go on to look at
    // the state left behind.
    const auto failure = failureOf(m_list->deleteSelector(QStringLiteral("old")));
    ASSERT_TRUE(failure);
    EXPECT_THAT(failure->text().toStdString(), ::testing::HasSubstr("core refused"));
    EXPECT_THAT(names(), ElementsAre(QString::fromUtf8("代理")));
    EXPECT_FALSE(storedConfig(QStringLiteral("old")));
    // The refused request is recorded too, which shows that the delete did ask the core, once and
    // with the right name.
    const auto removed = m_stack->devcore().requests(QStringLiteral("ChangeSelector"));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.front()[QStringLiteral("selectorToRemove")].toString(), QStringLiteral("old"));
}

} // namespace
} // namespace nodes::testing
