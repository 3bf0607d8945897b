#include "ChoiceChips.h"
#include "ConnectionControllerHolder.h"
#include "FakeHolders.h"
#include "NodeSelectionCard.h"

#include "SelectorEditor.h"
#include "SelectorNodeList.h"
#include "SelectorNodeMenu.h"
#include "SelectorsFixture.h"
#include "WrappingChips.h"

#include "ConnectionController.h"
#include "ManualModeCard.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

namespace shell {
namespace {

using engine::testing::processEventsUntil;
using nodes::testing::chainOf;
using ::testing::ElementsAre;

const settings::AppLocalizations kEnglish(settings::Language::en);
const settings::AppLocalizations kChinese(settings::Language::zh);
const QString kProxy = QString::fromUtf8("代理");
const QStringList kSelectorRpcs{QStringLiteral("ChangeSelector"), QStringLiteral("UpdateSelectorFilter"),
                                QStringLiteral("UpdateSelectorBalancer")};

// The real connection state, with the flags of each selector change it is handed kept aside.
class RecordingHolder final : public ConnectionHolder {
public:
    explicit RecordingHolder(core::ConnectionController& controller) : m_inner(controller) {}
    const core::ConnectionControllerState& state() const override { return m_inner.state(); }
    const engine::ReplayStream<core::ConnectionControllerState>& states() const override { return m_inner.states(); }
    void add(core::ConnectionEvent event) override {
        if (const auto* edit = std::get_if<core::ProxySelectorConfigChanged>(&event)) {
            QString set;
            if (edit->selectorChanged) set += QLatin1Char('s');
            if (edit->filterChanged) set += QLatin1Char('f');
            if (edit->balancerChanged) set += QLatin1Char('b');
            flags << set;
        }
        m_inner.add(std::move(event));
    }
    QStringList flags;

private:
    ConnectionControllerHolder m_inner;
};

// The home card over the development core's stack: the proxy selector as the database holds it
// at start ("Lowest Latency", memory balancing, every node).
class HomeSelectorEditorTest : public nodes::testing::SelectorsFixture {
protected:
    void TearDown() override {
        m_card.reset();
        m_holder.reset();
        SelectorsFixture::TearDown();
    }

    NodeSelectionCard& openCard(bool withEditing = true) {
        m_holder = std::make_unique<RecordingHolder>(m_stack->connection());
        std::optional<ProxySelectorEditing> editing;
        if (withEditing)
            editing.emplace(ProxySelectorEditing{
                m_stack->database(),
                nodes::SelectorEditorServices{*m_repository, controller(), m_stack->messages}});
        m_card = std::make_unique<NodeSelectionCard>(*m_holder, m_nodeSelection, kEnglish, std::move(editing));
        m_card->resize(600, 700);
        m_card->show();
        return *m_card;
    }
    nodes::SelectorEditor& editorOf(NodeSelectionCard& card) {
        EXPECT_TRUE(processEventsUntil([&] { return card.selectorEditor() != nullptr; }));
        return *card.selectorEditor();
    }
    void click(nodes::WrappingChips& chips, const QString& key) { QTest::mouseClick(chips.chip(key), Qt::LeftButton); }
    bool isChosen(nodes::WrappingChips& chips, const QString& key) { return chips.chip(key)->isChecked(); }
    const x::SelectorConfig& stateConfig() const { return *m_stack->connection().state().proxySelectorConfig; }
    // Waits until the stored row and the state both satisfy `holds`.
    bool storedAndInState(const std::function<bool(const x::SelectorConfig&)>& holds) {
        return processEventsUntil([&] {
            const auto stored = storedConfig(kProxy);
            const auto& state = m_stack->connection().state().proxySelectorConfig;
            return stored && state && holds(*stored) && holds(*state);
        });
    }
    QStringList selectorCalls() const { return m_stack->devcore().calls(kSelectorRpcs); }

    testing::RecordingNodeSelection m_nodeSelection;
    std::unique_ptr<RecordingHolder> m_holder;
    std::unique_ptr<NodeSelectionCard> m_card;
};

TEST_F(HomeSelectorEditorTest, AutoModeShowsTheStoredProxySelectorAndManualModeHidesIt) {
    m_stack->connection().add(core::ProxySelectorModeChanged{settings::ProxySelectorMode::auto_});
    NodeSelectionCard& card = openCard();
    nodes::SelectorEditor& editor = editorOf(card);
    EXPECT_TRUE(card.selectorEditorSlot()->isVisible());
    EXPECT_TRUE(isChosen(editor.rangeChips(), QStringLiteral("all")));
    EXPECT_TRUE(isChosen(editor.strategyChips(), QString::number(x::SelectorConfig::LEAST_PING)));
    EXPECT_TRUE(editor.balanceSection().isHidden()); // one best node: nothing to balance
    EXPECT_EQ(editor.strategyChips().chip(QStringLiteral("3"))->text(), QStringLiteral("Speed Highest"));

    QTest::mouseClick(card.chips()->chip("manual"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return card.manualModeCard()->isVisible(); }));
    EXPECT_FALSE(card.selectorEditorSlot()->isVisible());
    QTest::mouseClick(card.chips()->chip("auto"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return card.selectorEditorSlot()->isVisible(); }));
    EXPECT_EQ(card.selectorEditor(), &editor); // the same editor, not a second one
    EXPECT_FALSE(card.manualModeCard()->isVisible());

    card.retranslate(kChinese);
    EXPECT_EQ(editor.strategyChips().chip(QStringLiteral("3"))->text(), QString::fromUtf8("最高速度"));
}

TEST_F(HomeSelectorEditorTest, WithoutItsServicesTheCardShowsNoEditor) {
    NodeSelectionCard& card = openCard(false);
    EXPECT_TRUE(engine::testing::holdsFor([&] { return card.selectorEditor() == nullptr; }));
    EXPECT_TRUE(m_stack->connection().state().proxySelectorConfig.has_value());
    EXPECT_EQ(card.manualModeCard()->landNodes(), nullptr);
    EXPECT_TRUE(card.manualModeCard()->findChild<QLabel*>(QStringLiteral("chainHeading"))->isHidden())
        << "no Node Chain heading over nothing";
}

// The manual mode's node chain lists the state's land nodes under its heading; a node picked
// from its menu joins the chain.
TEST_F(HomeSelectorEditorTest, ManualModeShowsTheNodeChainAndAddsToIt) {
    const auto nodes = storeNodes({QStringLiteral("Tokyo"), QStringLiteral("Osaka")});
    loadViews(1);
    m_stack->connection().add(core::ProxySelectorModeChanged{settings::ProxySelectorMode::manual});
    m_stack->connection().add(core::LandHandlersChanged{{nodes[0].id}});
    NodeSelectionCard& card = openCard();
    ASSERT_TRUE(processEventsUntil([&] { return card.manualModeCard()->isVisible(); }));
    nodes::SelectorNodeList* chain = card.manualModeCard()->landNodes();
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return chain->chips().size() == 1; }));

    nodes::SelectorNodeMenu& menu = chain->nodeMenu();
    menu.listViews();
    ASSERT_EQ(menu.viewCount(), 2) << "all nodes, then Default";
    menu.openView(1);
    ASSERT_TRUE(processEventsUntil(
        [&] { return menu.viewMenu(1)->actions().size() == 2 && menu.viewMenu(1)->actions()[0]->isEnabled(); }));
    menu.viewMenu(1)->actions()[1]->trigger();
    EXPECT_TRUE(processEventsUntil([&] {
        return m_stack->connection().state().manualSelection.landHandlers == QList<qint64>{nodes[0].id, nodes[1].id};
    }));
    EXPECT_TRUE(processEventsUntil([&] { return chain->chips().size() == 2; }));
}

// Each choice is stored, becomes the state's selector and is handed over with the one flag that
// names it; quick clicks in a row all stay.
TEST_F(HomeSelectorEditorTest, StrategyBalanceRangeAndChainAreStoredAndReachTheState) {
    const auto nodes = storeNodes({QStringLiteral("Tokyo"), QStringLiteral("Osaka")});
    loadViews(1);
    nodes::SelectorEditor& editor = editorOf(openCard());

    click(editor.strategyChips(), QString::number(x::SelectorConfig::ALL_OK));
    ASSERT_TRUE(storedAndInState([](const auto& c) { return c.strategy() == x::SelectorConfig::ALL_OK; }));
    ASSERT_TRUE(processEventsUntil([&] { return !editor.balanceSection().isHidden(); }));
    EXPECT_TRUE(isChosen(editor.balanceChips(), QString::number(x::SelectorConfig::MEMORY)));

    click(editor.balanceChips(), QString::number(x::SelectorConfig::RANDOM));
    click(editor.rangeChips(), QStringLiteral("partial"));
    ASSERT_TRUE(storedAndInState([](const auto& c) {
        return c.balancestrategy() == x::SelectorConfig::RANDOM && !c.filter().all() &&
               c.strategy() == x::SelectorConfig::ALL_OK;
    }));
    EXPECT_FALSE(editor.pickers().isHidden());

    nodes::SelectorNodeMenu& menu = editor.chain().nodeMenu();
    menu.listViews();
    ASSERT_EQ(menu.viewCount(), 2);
    menu.openView(1);
    ASSERT_TRUE(processEventsUntil(
        [&] { return menu.viewMenu(1)->actions().size() == 2 && menu.viewMenu(1)->actions()[0]->isEnabled(); }));
    menu.viewMenu(1)->actions()[1]->trigger();
    ASSERT_TRUE(storedAndInState([](const auto& c) { return c.landhandlers_size() == 1; }));
    EXPECT_THAT(chainOf(stateConfig()), ElementsAre(nodes[1].id));
    EXPECT_THAT(chainOf(*storedConfig(kProxy)), ElementsAre(nodes[1].id));
    EXPECT_TRUE(processEventsUntil([&] { return editor.chain().chips().size() == 1; }));

    EXPECT_THAT(m_holder->flags, ElementsAre("s", "b", "f", "s"));
    EXPECT_TRUE(m_stack->messages.shown.isEmpty()) << m_stack->messages.shown.join(" | ").toStdString();
    EXPECT_TRUE(selectorCalls().isEmpty()); // not connected: only stored
}

// Connected in a built-in mode the core hears each change by its own call; in a custom mode
// that never sends to the proxy selector it hears nothing.
TEST_F(HomeSelectorEditorTest, TheCoreHearsChangesOnlyWhileConnectedAndTheSelectorIsInUse) {
    connectCore();
    nodes::SelectorEditor& editor = editorOf(openCard());
    click(editor.strategyChips(), QString::number(x::SelectorConfig::ALL_OK));
    ASSERT_TRUE(processEventsUntil([&] { return !editor.balanceSection().isHidden(); }));
    click(editor.balanceChips(), QString::number(x::SelectorConfig::RANDOM));
    click(editor.rangeChips(), QStringLiteral("partial"));
    ASSERT_TRUE(processEventsUntil([&] { return selectorCalls().size() == 3; })) << selectorCalls().join(' ').toStdString();
    EXPECT_THAT(selectorCalls(), ElementsAre("ChangeSelector", "UpdateSelectorBalancer", "UpdateSelectorFilter"));
    const auto balancer = m_stack->devcore().requests(QStringLiteral("UpdateSelectorBalancer"));
    ASSERT_EQ(balancer.size(), 1);
    EXPECT_EQ(balancer[0][QStringLiteral("tag")].toString(), kProxy);
    EXPECT_TRUE(storedAndInState([](const auto& c) { return !c.filter().all(); }));
}

TEST_F(HomeSelectorEditorTest, AProxySelectorOutOfUseIsOnlyStored) {
    useInCustomMode(QStringLiteral("video"));
    connectCore();
    nodes::SelectorEditor& editor = editorOf(openCard());
    click(editor.strategyChips(), QString::number(x::SelectorConfig::ALL_OK));
    click(editor.rangeChips(), QStringLiteral("partial"));
    ASSERT_TRUE(storedAndInState(
        [](const auto& c) { return c.strategy() == x::SelectorConfig::ALL_OK && !c.filter().all(); }));
    EXPECT_TRUE(engine::testing::holdsFor([this] { return selectorCalls().isEmpty(); }));
}

// A change still running when the home page goes is stored all the same.
TEST_F(HomeSelectorEditorTest, AChangeOutlivingTheCardIsStillStored) {
    nodes::SelectorEditor& editor = editorOf(openCard());
    click(editor.strategyChips(), QString::number(x::SelectorConfig::ALL));
    m_card.reset();
    EXPECT_TRUE(processEventsUntil(
        [&] { return storedConfig(kProxy)->strategy() == x::SelectorConfig::ALL; }));
}

} // namespace
} // namespace shell
