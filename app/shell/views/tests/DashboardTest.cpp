#include "ChoiceChips.h"
#include "ConnectButton.h"
#include "FakeDnsCard.h"
#include "FakeHolders.h"
#include "HomeDashboard.h"
#include "HomeServices.h"
#include "InboundModeCard.h"
#include "ManualModeCard.h"
#include "NodeSelectionCard.h"
#include "RouteModeCard.h"
#include "ToggleSwitch.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace shell {
namespace {

using testing::FakeConnectionHolder;
using core::XStatus;

const settings::AppLocalizations kEnglish(settings::Language::en);
const settings::AppLocalizations kChinese(settings::Language::zh);

template <typename E>
const E* lastAs(const FakeConnectionHolder& holder) {
    if (holder.events.empty()) return nullptr;
    return std::get_if<E>(&holder.events.back());
}

void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
}

class DashboardTest : public ::testing::Test {
protected:
    FakeConnectionHolder holder;
    testing::RecordingNodeSelection nodeSelection;
    testing::FixedCustomRouteModes customModes;
    HomeServices services{holder, nodeSelection, customModes, false, {}};
};

TEST_F(DashboardTest, ConnectButtonRaisesTheEventOfItsStatusAndNothingWhileBusy) {
    ConnectButton button(holder, ConnectButtonSize::large, kEnglish);
    button.show();
    struct Case {
        XStatus status;
        int connects;
        int disconnects;
    };
    const Case cases[] = {{XStatus::disconnected, 1, 0}, {XStatus::connected, 0, 1},   {XStatus::connecting, 0, 0},
                          {XStatus::disconnecting, 0, 0}, {XStatus::reconnecting, 0, 0}, {XStatus::preparing, 0, 0},
                          {XStatus::unknown, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(core::toString(c.status).toStdString());
        holder.change([&](auto& s) { s.status = c.status; });
        holder.events.clear();
        click(&button);
        int connects = 0, disconnects = 0;
        for (const auto& event : holder.events) {
            connects += std::holds_alternative<core::ConnectRequested>(event);
            disconnects += std::holds_alternative<core::DisconnectRequested>(event);
        }
        EXPECT_EQ(connects, c.connects);
        EXPECT_EQ(disconnects, c.disconnects);
        EXPECT_EQ(holder.events.size(), static_cast<std::size_t>(c.connects + c.disconnects));
    }
    holder.change([](auto& s) { s.status = XStatus::disconnecting; });
    EXPECT_EQ(button.label(), "Disconnecting");
    button.retranslate(kChinese);
    EXPECT_EQ(button.label(), "正在断开连接");
}

TEST_F(DashboardTest, TunChipIsDisabledWithItsHintWithoutAdministratorRights) {
    holder.change([](auto& s) { s.inboundMode = settings::InboundMode::tun; });
    InboundModeCard card(holder, false, kEnglish);
    card.show();
    EXPECT_FALSE(card.chips()->chip("tun")->isEnabled());
    EXPECT_TRUE(card.chips()->chip("tun")->isChecked());  // the stored mode stays selected
    EXPECT_TRUE(card.chips()->chip("systemProxy")->isEnabled());
    auto* hint = card.findChild<QLabel*>("tunHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "To use tun, rerun Ombrix as administrator");
    card.retranslate(kChinese);
    EXPECT_EQ(hint->text(), "TUN需要以管理员身份运行");

    click(card.chips()->chip("systemProxy"));
    const auto* event = lastAs<core::InboundModeChanged>(holder);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->inboundMode, settings::InboundMode::systemProxy);

    InboundModeCard elevated(holder, true, kEnglish);
    elevated.show();
    EXPECT_TRUE(elevated.chips()->chip("tun")->isEnabled());
    EXPECT_FALSE(elevated.findChild<QLabel*>("tunHint")->isVisible());
}

TEST_F(DashboardTest, CardsFollowInboundModeAndProxySelectorUse) {
    HomeDashboard dashboard(services, kEnglish);
    dashboard.resize(420, 900);
    dashboard.show();
    auto* fakeDns = dashboard.findChild<FakeDnsCard*>();
    auto* nodeCard = dashboard.findChild<NodeSelectionCard*>();
    holder.change([](auto& s) { s.inboundMode = settings::InboundMode::tun; });
    EXPECT_TRUE(fakeDns->isVisible());
    holder.change([](auto& s) { s.inboundMode = settings::InboundMode::systemProxy; });
    EXPECT_FALSE(fakeDns->isVisible());

    EXPECT_TRUE(nodeCard->isVisible());
    holder.change([](auto& s) { s.usesProxySelector = false; });  // a custom mode without "代理"
    EXPECT_FALSE(nodeCard->isVisible());
    holder.change([](auto& s) { s.usesProxySelector.reset(); });  // a custom mode still loading
    EXPECT_FALSE(nodeCard->isVisible());
}

TEST_F(DashboardTest, RouteModeChipsRaiseTheirModesAndCustomModesFollowTheRead) {
    core::CustomRouteMode custom;
    custom.id = 7;
    custom.name = "<b>Mine</b>";
    core::CustomRouteMode ampersand;
    ampersand.id = 8;
    ampersand.name = "R&D";
    customModes.rows = {custom, ampersand};
    RouteModeCard card(holder, customModes, kEnglish);
    card.show();
    EXPECT_EQ(card.chips()->chip("white")->text(), "White List");
    EXPECT_EQ(card.chips()->chip("white")->toolTip(), "All domains/IPs of China mainland go direct, others go proxy");
    EXPECT_TRUE(card.chips()->chip("black")->isChecked());
    engine::testing::drainEvents();  // the read of the custom modes
    ASSERT_NE(card.chips()->chip("custom:<b>Mine</b>"), nullptr);
    EXPECT_EQ(card.chips()->chip("custom:<b>Mine</b>")->text(), "<b>Mine</b>");
    // "&" is shown as written and makes no Alt shortcut.
    QPushButton* rnd = card.chips()->chip("custom:R&D");
    ASSERT_NE(rnd, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rnd)->text(QAccessible::Name), "R&D");
    EXPECT_TRUE(rnd->shortcut().isEmpty());
    // A mode deleted on the routing page leaves the card at once.
    customModes.push({ampersand});
    EXPECT_EQ(card.chips()->chip("custom:<b>Mine</b>"), nullptr);
    ASSERT_NE(card.chips()->chip("custom:R&D"), nullptr);
    customModes.push({custom, ampersand});

    click(card.chips()->chip("proxyAll"));
    const auto* builtIn = lastAs<core::RoutingModeChanged>(holder);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(std::get<settings::DefaultRouteMode>(builtIn->mode), settings::DefaultRouteMode::proxyAll);
    EXPECT_TRUE(card.chips()->chip("black")->isChecked());  // until the state says otherwise

    click(card.chips()->chip("custom:<b>Mine</b>"));
    const auto* chosen = lastAs<core::RoutingModeChanged>(holder);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::get<core::CustomRouteMode>(chosen->mode).id, 7);
    holder.change([&](auto& s) { s.routeMode = core::RouteModeChoice{custom}; });
    EXPECT_TRUE(card.chips()->chip("custom:<b>Mine</b>")->isChecked());
    EXPECT_FALSE(card.chips()->chip("black")->isChecked());

    card.retranslate(kChinese);
    EXPECT_EQ(card.chips()->chip("white")->text(), "白名单");
}

TEST_F(DashboardTest, NodeSelectionAndManualModeRaiseExactlyTheirEvents) {
    NodeSelectionCard card(holder, nodeSelection, kEnglish);
    card.show();
    holder.change([](auto& s) { s.proxySelectorMode = settings::ProxySelectorMode::auto_; });
    EXPECT_FALSE(card.manualModeCard()->isVisible());

    click(card.chips()->chip("manual"));
    ASSERT_EQ(holder.events.size(), 1u);
    EXPECT_EQ(lastAs<core::ProxySelectorModeChanged>(holder)->mode, settings::ProxySelectorMode::manual);
    EXPECT_EQ(nodeSelection.manualChosen, std::vector<settings::ProxySelectorMode>{settings::ProxySelectorMode::manual});
    click(card.chips()->chip("auto"));
    EXPECT_EQ(lastAs<core::ProxySelectorModeChanged>(holder)->mode, settings::ProxySelectorMode::auto_);
    EXPECT_EQ(nodeSelection.manualChosen.size(), 1u);

    card.selectorConfigEdited(x::SelectorConfig{}, NodeSelectionCard::SelectorChange::filter);
    const auto* edited = lastAs<core::ProxySelectorConfigChanged>(holder);
    ASSERT_NE(edited, nullptr);
    EXPECT_TRUE(edited->filterChanged);
    EXPECT_FALSE(edited->selectorChanged || edited->balancerChanged);

    holder.change([](auto& s) { s.proxySelectorMode = settings::ProxySelectorMode::manual; });
    ManualModeCard* manual = card.manualModeCard();
    EXPECT_TRUE(manual->isVisible());
    EXPECT_FALSE(manual->balanceChips()->isVisible());
    holder.events.clear();
    click(manual->modeChips()->chip("single"));
    EXPECT_EQ(lastAs<core::ManualSelectionModeChanged>(holder)->mode, settings::ProxySelectorManualNodeSelectionMode::single);
    EXPECT_EQ(nodeSelection.keepSingle, 1);
    click(manual->modeChips()->chip("multiple"));
    EXPECT_EQ(lastAs<core::ManualSelectionModeChanged>(holder)->mode, settings::ProxySelectorManualNodeSelectionMode::multiple);
    EXPECT_EQ(nodeSelection.keepSingle, 1);

    holder.change([](auto& s) {
        s.manualSelection.mode = settings::ProxySelectorManualNodeSelectionMode::multiple;
        s.manualSelection.landHandlers = {3, 5};
    });
    EXPECT_TRUE(manual->balanceChips()->isVisible());
    EXPECT_EQ(manual->balanceChips()->chip("RANDOM")->text(), "Random");
    click(manual->balanceChips()->chip("RANDOM"));
    EXPECT_EQ(lastAs<core::BalanceStrategyChanged>(holder)->strategy, x::SelectorConfig::RANDOM);

    manual->addLandHandler(9);
    EXPECT_EQ(lastAs<core::LandHandlersChanged>(holder)->landHandlers, (QList<qint64>{3, 5, 9}));
    manual->removeLandHandler(3);
    EXPECT_EQ(lastAs<core::LandHandlersChanged>(holder)->landHandlers, (QList<qint64>{5}));
}

TEST_F(DashboardTest, FakeDnsSwitchRaisesTheOtherValue) {
    holder.change([](auto& s) {
        s.inboundMode = settings::InboundMode::tun;
        s.fakeDns = true;
    });
    FakeDnsCard card(holder);
    card.show();
    EXPECT_TRUE(card.toggle()->isOn());
    click(card.toggle());
    const auto* event = lastAs<core::FakeDnsChanged>(holder);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->enabled);
    EXPECT_TRUE(card.toggle()->isOn());  // the state decides
}

} // namespace
} // namespace shell
