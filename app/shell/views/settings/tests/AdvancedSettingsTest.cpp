/*
 * Drives the advanced settings through a real window and checks what reaches the settings store
 * and the recording core. A test opens a root at a chosen width, finds the visible widgets by type
 * or object name, clicks or types, and then looks at the page stack, the stored value and the
 * core's counters. The width matters: at 1000 the proxy-share page opens inside the detail pane,
 * at 500 it is a route of its own. Events are drained after a click, so posted work has run before
 * the expectations look.
 */
#include "SettingsFixture.h"

#include "AdvancedSettingsPage.h"
#include "HomeShell.h"
#include "ProxyShareSetting.h"
#include "SettingTile.h"
#include "SettingsDetailPage.h"
#include "SettingsPaneStack.h"
#include "ToggleSwitch.h"
#include "TunIpSetting.h"
#include "TunSniffingSetting.h"

#include "x/config.pb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace shell {
namespace {

class AdvancedSettingsTest : public testing::SettingsFixture {
protected:
    // Needs a root that already shows the advanced page. A fatal assertion in a helper like this
    // one ends the helper, not the test that called it.
    void openProxyShare() {
        auto* advanced = shown<AdvancedSettingsPage>();
        ASSERT_NE(advanced, nullptr);
        QTest::mouseClick(&advanced->proxyShareTile(), Qt::LeftButton);
        engine::testing::drainEvents();
    }
    // setText() emits textChanged but not textEdited, so the live checks on the reach label rest
    // on the former.
    void type(const char* field, const QString& text) {
        auto* edit = shown<QLineEdit>(field);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
    }
    // The label's name is the field's name plus "Error": "proxySharePort" gives
    // "proxySharePortError". A label that is missing or hidden reads as an empty string, which the
    // caller can't tell from an empty message.
    QString errorOf(const char* field) {
        auto* error = shown<QLabel>((std::string(field) + "Error").c_str());
        return error ? error->text() : QString();
    }
    // Visibility is asserted first, so a test fails when it tries to use a control the user could
    // not see.
    void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton);
        engine::testing::drainEvents();
    }
};

TEST_F(AdvancedSettingsTest, ProxyShareOpensInThePaneWithItsTitleBarAndBackArrow) {
    showRoot(1000, "/setting/advanced");
    openProxyShare();
    auto* detail = qobject_cast<SettingsDetailPage*>(root->navigator().currentPage());
    ASSERT_NE(detail, nullptr);
    auto* page = qobject_cast<ProxyShareSetting*>(detail->pane()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->showsAppBar()) << "its title and back arrow lead back to the advanced page";
    EXPECT_EQ(page->findChild<QPushButton*>("proxyShareSaveButton"), nullptr);
    // The page went onto the pane's own stack, so the window's location still names the advanced
    // page.
    EXPECT_EQ(root->navigator().location(), "/setting/advanced");

    // Nothing stored: the fields show once the switch is on, with the defaults.
    EXPECT_EQ(shown<QLineEdit>("proxyShareAddress"), nullptr);
    click(shown<ui::ToggleSwitch>("proxyShareSwitch"));
    EXPECT_EQ(shown<QLineEdit>("proxyShareAddress")->text(), "0.0.0.0");
    EXPECT_EQ(shown<QLineEdit>("proxySharePort")->text(), "1080");
    type("proxyShareAddress", QStringLiteral("192.168.1.20"));
    // 65535 is the highest port there is, so this also checks the upper bound from the inside.
    type("proxySharePort", QStringLiteral("65535"));
    click(shown<QPushButton>("proxyShareSaveAction"));
    ASSERT_EQ(core.saved.size(), 1);
    // The port is handed over as text, and the field that nobody typed in is saved empty.
    EXPECT_EQ(core.saved.front(), (core::ProxyShareForm{true, "192.168.1.20", "65535", ""}));
    // Saved, so the page closes back to where it was opened.
    EXPECT_EQ(detail->pane()->depth(), 1);
    EXPECT_NE(shown<AdvancedSettingsPage>(), nullptr);
}

TEST_F(AdvancedSettingsTest, ProxyShareIsItsOwnRouteWhenNarrowWithASaveAction) {
    showRoot(500, "/setting/advanced");
    openProxyShare();
    EXPECT_EQ(root->navigator().location(), "/setting/advanced/system-proxy");
    auto* page = qobject_cast<ProxyShareSetting*>(root->navigator().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->showsAppBar());
    // Here the page takes the whole window, where the wide layout keeps the home shell around it.
    EXPECT_EQ(root->windowContent(), page);
    EXPECT_EQ(page->findChild<QPushButton*>("proxyShareSaveButton"), nullptr);

    click(shown<ui::ToggleSwitch>("proxyShareSwitch"));
    // Three bad fields at once: a host name is not an IP, 70000 is above 65535, and "abc" is not
    // an IP either. Each must get its own message, so validation may not stop at the first one.
    type("proxyShareAddress", QStringLiteral("host.example"));
    type("proxySharePort", QStringLiteral("70000"));
    type("proxyShareUdp", QStringLiteral("abc"));
    click(shown<QPushButton>("proxyShareSaveAction"));
    // Refused: the messages show under the fields and the page stays.
    EXPECT_TRUE(core.saved.isEmpty());
    EXPECT_EQ(errorOf("proxyShareAddress"), "Invalid IP");
    EXPECT_EQ(errorOf("proxySharePort"), "Invalid Port");
    EXPECT_EQ(errorOf("proxyShareUdp"), "Invalid IP");
    EXPECT_EQ(root->navigator().currentPage(), page);

    // The same page is corrected in place. An empty UDP field passes where "abc" did not, and a
    // size of 1 afterwards shows that the refused attempt left nothing in saved.
    type("proxyShareAddress", QStringLiteral("10.0.0.2"));
    type("proxySharePort", QStringLiteral("1081"));
    type("proxyShareUdp", QString());
    click(shown<QPushButton>("proxyShareSaveAction"));
    ASSERT_EQ(core.saved.size(), 1);
    EXPECT_EQ(root->navigator().location(), "/setting/advanced");
}

// The page says what to enter on the other machine, never the wildcard, and who can use the proxy.
TEST_F(AdvancedSettingsTest, ProxyShareSaysWhatTheOtherMachineEntersAndWhoCanUseIt) {
    showRoot(1000, "/setting/advanced");
    openProxyShare();
    click(shown<ui::ToggleSwitch>("proxyShareSwitch"));
    auto* reach = shown<QLabel>("proxyShareReach");
    ASSERT_NE(reach, nullptr);
    EXPECT_FALSE(reach->text().contains("0.0.0.0")) << reach->text().toStdString();
    EXPECT_TRUE(reach->text().contains("Anyone who can reach")) << reach->text().toStdString();
    // The label is not looked up again: its text must follow the typing, before anything is saved.
    type("proxyShareAddress", QStringLiteral("192.168.1.20"));
    type("proxySharePort", QStringLiteral("1081"));
    EXPECT_TRUE(reach->text().contains("192.168.1.20:1081")) << reach->text().toStdString();

    // Zero gets a message of its own, unlike 70000, which is reported as "Invalid Port".
    type("proxySharePort", QStringLiteral("0"));
    click(shown<QPushButton>("proxyShareSaveAction"));
    EXPECT_TRUE(core.saved.isEmpty()) << "port 0 is refused";
    EXPECT_EQ(errorOf("proxySharePort"), "Port 0 cannot be shared: the other machine would not know the port");
}

// The page stays open when the window widens past the narrow layout, and when it opens wide.
TEST_F(AdvancedSettingsTest, AtTheProxyShareLocationTheWideShareIsOnTopOfThePane) {
    // Starting at 500 the resize crosses into the wide layout and the open page has to move into
    // the pane. Starting at 1000 the resize changes no width, and the pane must have been built
    // with the page on top from the location alone.
    for (const int width : {500, 1000}) {
        SCOPED_TRACE(width);
        showRoot(width, "/setting/advanced/system-proxy");
        root->resize(1000, 700);
        engine::testing::drainEvents();
        auto* detail = qobject_cast<SettingsDetailPage*>(root->navigator().currentPage());
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->selectedItem(), SettingItem::advanced);
        auto* share = qobject_cast<ProxyShareSetting*>(detail->pane()->currentPage());
        ASSERT_NE(share, nullptr);
        EXPECT_TRUE(share->isVisible());
        EXPECT_EQ(root->windowContent(), &root->homeShell());
    }
}

// While disconnected the fake core does nothing on a restart, as the real one does.
TEST_F(AdvancedSettingsTest, SniffingIsStoredAndTheCoreAskedToRestartOnce) {
    showRoot(1000, "/setting/advanced");
    auto* sniffing = shown<TunSniffingSetting>();
    ASSERT_NE(sniffing, nullptr);
    // Nothing is stored in the fresh settings folder, so on is the default and the click turns it
    // off.
    EXPECT_TRUE(sniffing->toggle().isOn());
    click(&sniffing->toggle());
    EXPECT_FALSE(sniffing->toggle().isOn());
    EXPECT_FALSE(settings->enableSniffingTun());
    EXPECT_EQ(core.restarts, 1);
}

TEST_F(AdvancedSettingsTest, TunIpExplainsOnlyTheDynamicChoice) {
    showRoot(1000, "/setting/advanced");
    auto* tunIp = shown<TunIpSetting>();
    ASSERT_NE(tunIp, nullptr);
    QComboBox& menu = tunIp->menu();
    EXPECT_EQ(menu.currentText(), "Depends on Default Physical NIC");
    EXPECT_TRUE(tunIp->explanation().isVisible());
    // The choice that is already shown comes last, so each step selects something different from
    // the one before.
    const struct {
        const char* text;
        x::TunConfig_Tun46Setting stored;
        bool explained;
    } choices[] = {{"IPv4 Only", x::TunConfig_Tun46Setting_FOUR_ONLY, false},
                   {"IPv4 and IPv6", x::TunConfig_Tun46Setting_BOTH, false},
                   {"Depends on Default Physical NIC", x::TunConfig_Tun46Setting_DYNAMIC, true}};
    // The core's counter is not reset between choices, so the expected total goes 1, 2, 3: one
    // restart for each choice.
    int restarts = 0;
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.text);
        const int index = menu.findText(QString::fromLatin1(choice.text));
        ASSERT_GE(index, 0);
        // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user.
        // It is emitted by hand to stand for that choice.
        menu.setCurrentIndex(index);
        emit menu.activated(index);
        EXPECT_EQ(settings->tun46Setting(), choice.stored);
        EXPECT_EQ(tunIp->explanation().isVisible(), choice.explained);
        EXPECT_EQ(core.restarts, ++restarts);
    }
}

} // namespace
} // namespace shell
