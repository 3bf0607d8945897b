#include "AppLocalizations.h"
#include "SettingsStore.h"
#include "TrayMenuModel.h"
#include "WindowGeometry.h"

#include "fakes/FakeScreens.h"

#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

using namespace shell;
using platform::ScreenArea;

namespace {

const QList<ScreenArea> kTwoScreens{{QRect(0, 0, 1920, 1040), true}, {QRect(1920, 0, 1280, 1024), false}};

TEST(WindowGeometry, OpensWhereStoredOrCentred) {
    struct Case {
        const char* name;
        std::optional<double> x, y;
        std::optional<QPoint> cursor;
        QRect expected;
    };
    for (const Case& c : std::vector<Case>{
             {"first_start_centred_on_primary", {}, {}, {}, QRect(560, 220, 800, 600)},
             {"only_x_stored", 100.0, {}, {}, QRect(560, 220, 800, 600)},
             {"stored_position", 50.4, 60.6, {}, QRect(50, 61, 800, 600)},
             {"on_the_second_screen", 2000.0, 100.0, {}, QRect(2000, 100, 800, 600)},
             {"title_bar_across_both_screens_kept", 1500.0, 100.0, {}, QRect(1500, 100, 800, 600)},
             {"hanging_below_the_screen_kept", 100.0, 900.0, {}, QRect(100, 900, 800, 600)},
             {"title_bar_off_the_left_centred", -700.0, 10.0, {}, QRect(560, 220, 800, 600)},
             {"title_bar_above_the_screen_centred", 100.0, -20.0, {}, QRect(560, 220, 800, 600)},
             {"title_bar_below_the_screens_centred", 100.0, 1000.0, {}, QRect(560, 220, 800, 600)},
             {"close_button_past_the_second_screen_centred", 2600.0, 100.0, {}, QRect(560, 220, 800, 600)},
             {"screen_gone_centres", 5000.0, 100.0, {}, QRect(560, 220, 800, 600)},
             {"centred_where_the_pointer_is", {}, {}, QPoint(2500, 500), QRect(2160, 212, 800, 600)},
             {"pointer_off_every_screen", {}, {}, QPoint(-50, -50), QRect(560, 220, 800, 600)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(initialWindowGeometry(c.x, c.y, 800, 600, kTwoScreens, c.cursor), c.expected);
    }
    EXPECT_EQ(initialWindowGeometry(std::nullopt, std::nullopt, 800, 600, {}, std::nullopt), QRect(0, 0, 800, 600));
}

TEST(WindowGeometry, NumbersBeyondTheLimitsMakeNoOverflowingRectangle) {
    struct Case {
        const char* name;
        std::optional<double> x, y;
        double width, height;
        QRect expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : std::vector<Case>{
             {"position_past_int_centred", 2147483000.0, 100.0, 5000, 600, QRect(0, 220, 1920, 600)},
             {"position_that_would_wrap_onto_a_screen", 4294967326.0, 40.0, 800, 600, QRect(560, 220, 800, 600)},
             {"widest_window_off_the_left_centred", -99500.0, 40.0, 100000, 600, QRect(0, 220, 1920, 600)},
             {"huge_size_shrunk_to_the_screen", 30.0, 40.0, 1e12, 1e12, QRect(30, 40, 1920, 1040)},
             {"no_size_becomes_one_pixel", 30.0, 40.0, -5, 0, QRect(30, 40, 1, 1)},
             {"not_a_number", nan, 40.0, nan, 600, QRect(960, 220, 1, 600)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(initialWindowGeometry(c.x, c.y, c.width, c.height, kTwoScreens, std::nullopt), c.expected);
    }
}

TEST(WindowGeometry, StoredNumbersBeyondTheLimitsReadAsUnsetOrTheDefault) {
    QTemporaryDir dir;
    settings::SettingsStore settings(dir.path());
    settings.setWindowX(2147483000);
    settings.setWindowY(40);
    settings.setWindowWidth(5000);
    settings.setWindowHeight(1e12);
    platform::fakes::FakeScreens screens;
    screens.areas = kTwoScreens;
    EXPECT_EQ(initialWindowGeometry(settings, screens), QRect(0, 220, 1920, 600));
    settings.setWindowX(4294967326.0);
    EXPECT_EQ(initialWindowGeometry(settings, screens), QRect(0, 220, 1920, 600));
}

// A 1366x768 laptop at a 150% scale: its 912x512 would take no window of 800x600 whole.
TEST(WindowGeometry, AStoredSizeLargerThanTheScreenShrinksToIt) {
    const QList<ScreenArea> laptop{{QRect(0, 0, 912, 512), true}};
    struct Case {
        const char* name;
        std::optional<double> x, y;
        double width, height;
        QRect expected;
    };
    for (const Case& c : std::vector<Case>{
             {"first_start", {}, {}, 800, 600, QRect(56, 0, 800, 512)},
             {"a_left_monitor_gone", -790.0, 30.0, 800, 600, QRect(56, 0, 800, 512)},
             {"stored_at_the_corner", 0.0, 0.0, 1200, 700, QRect(0, 0, 912, 512)},
             {"fits_kept", 100.0, 50.0, 600, 400, QRect(100, 50, 600, 400)},
             {"close_button_off_the_right", 400.0, 50.0, 600, 400, QRect(156, 56, 600, 400)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(initialWindowGeometry(c.x, c.y, c.width, c.height, laptop, std::nullopt), c.expected);
    }
}

TEST(WindowGeometry, KeepsOnlyTheNormalGeometry) {
    QTemporaryDir dir;
    settings::SettingsStore settings(dir.path());
    WindowGeometryKeeper keeper(settings);
    keeper.onWindowMoved(QPoint(30, 40), WindowState::normal);
    keeper.onWindowResized(QSize(1000, 700), WindowState::normal);
    keeper.onWindowMoved(QPoint(-32000, -32000), WindowState::minimized);
    keeper.onWindowResized(QSize(1920, 1040), WindowState::maximized);
    keeper.onWindowMoved(QPoint(0, 0), WindowState::fullScreen);
    EXPECT_EQ(settings.windowX(), std::optional<double>(30));
    EXPECT_EQ(settings.windowY(), std::optional<double>(40));
    EXPECT_EQ(settings.windowWidth(), 1000.0);
    EXPECT_EQ(settings.windowHeight(), 700.0);

    platform::fakes::FakeScreens screens;
    screens.areas = kTwoScreens;
    EXPECT_EQ(initialWindowGeometry(settings, screens), QRect(30, 40, 1000, 700));
}

TEST(TrayMenu, FollowsTheStatusAndTheLanguage) {
    const settings::AppLocalizations en(settings::Language::en);
    const settings::AppLocalizations zh(settings::Language::zh);
    struct Case {
        TrayStatus status;
        const char* english;
        const char* chinese;
        bool enabled;
        TrayAction action;
    };
    for (const Case& c : std::vector<Case>{
             {TrayStatus::disconnected, "Connect", "连接", true, TrayAction::connect},
             {TrayStatus::connecting, "Connecting", "连接中", false, TrayAction::none},
             {TrayStatus::connected, "Disconnect", "断开", true, TrayAction::disconnect},
             {TrayStatus::disconnecting, "Disconnecting", "正在断开连接", false, TrayAction::none},
             {TrayStatus::reconnecting, "Reconnecting", "重连中", false, TrayAction::none}}) {
        SCOPED_TRACE(c.english);
        const QList<TrayMenuItem> menu = buildTrayMenu(c.status, en);
        ASSERT_EQ(menu.size(), 3);
        EXPECT_EQ(menu[0], (TrayMenuItem{QStringLiteral("toggle_connection"), false, QString::fromUtf8(c.english),
                                         c.enabled, c.action}));
        EXPECT_TRUE(menu[1].isSeparator);
        EXPECT_EQ(menu[2], (TrayMenuItem{QStringLiteral("quit"), false, QStringLiteral("Quit"), true, TrayAction::quit}));
        const QList<TrayMenuItem> chinese = buildTrayMenu(c.status, zh);
        EXPECT_EQ(chinese[0].label, QString::fromUtf8(c.chinese));
        EXPECT_EQ(chinese[2].label, QStringLiteral("退出"));
    }
    // After a refused stop: another stop is the way out.
    const QList<TrayMenuItem> unknown = buildTrayMenu(TrayStatus::unknown, en);
    ASSERT_EQ(unknown.size(), 3);
    EXPECT_EQ(unknown[0].label, QStringLiteral("Disconnect"));
    EXPECT_EQ(unknown[0].action, TrayAction::disconnect);
    EXPECT_TRUE(unknown[1].isSeparator);

    EXPECT_EQ(trayIconAsset(TrayStatus::connecting), QStringLiteral("assets/icons/windows_icon.ico"));
    EXPECT_EQ(trayIconAsset(TrayStatus::connected), QStringLiteral("assets/icons/windows_icon.ico"));
    EXPECT_EQ(trayIconAsset(TrayStatus::disconnecting), QStringLiteral("assets/icons/windows_icon_outline.ico"));
}

} // namespace
