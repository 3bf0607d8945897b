/*
 * Checks the host's decisions as plain functions from values to values, with no native window:
 * scaling, title bar colour, message routing, plugin order and argument decoding. Most tests
 * compare a table of inputs with literal results. The plugin tests go further: they fill a
 * registrar, run it, and look at the names of the failures it returns and the lines it prints. The
 * last of these also calls a registered plugin over its channel.
 */
#include "DpiScaling.h"
#include "PluginOrder.h"
#include "ProgramPlugins.h"
#include "ThemeDecision.h"
#include "Utf8Args.h"
#include "WindowMessageRouter.h"

#include "AppPlugins.h"
#include "RunTask.h"
#include "channels/InProcessMessenger.h"
#include "channels/MethodChannel.h"
#include "plugins/DesktopPluginRegistrar.h"
#include "plugins/PluginRegistrar.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace host;

namespace {

TEST(DpiScaling, TheMainWindowScalesByDpiOver96Truncated) {
    struct Case {
        int dpi;
        QRect expected;
    };
    // The case at 96 DPI has the factor 1, so it also pins these two constants to 10, 10 and 1280
    // × 720.
    const QRect logical(kMainWindowOrigin, kMainWindowSize);
    for (const Case& c : {Case{96, QRect(10, 10, 1280, 720)}, Case{120, QRect(12, 12, 1600, 900)},
                          Case{144, QRect(15, 15, 1920, 1080)}}) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(scaleToDpi(logical, c.dpi), c.expected);
    }
    // 10 × 1.75 = 17.5 and 10 × 1.25 = 12.5: towards zero, never rounded.
    EXPECT_EQ(scaleToDpi(QRect(10, -10, 1, 3), 168), QRect(17, -17, 1, 5));
    // The height tells truncation from rounding: 3 × 1.25 = 3.75 gives 3, not 4. In the check
    // before it, -17.5 gives -17, where rounding down would give -18.
    EXPECT_EQ(scaleToDpi(QRect(10, 10, 1, 3), 120), QRect(12, 12, 1, 3));
}

TEST(ThemeDecision, LightThemeValueDecidesTheTitleBar) {
    EXPECT_EQ(ThemeDecision::darkTitleBar(0u), true);
    EXPECT_EQ(ThemeDecision::darkTitleBar(1u), false);
    // Values other than 0 and 1 count as light too, so the decision is a test for zero.
    EXPECT_EQ(ThemeDecision::darkTitleBar(2u), false);
    // With no value there is no decision, which the caller can tell apart from "light".
    EXPECT_EQ(ThemeDecision::darkTitleBar(std::nullopt), std::nullopt);
}

TEST(WindowMessageRouter, TheMainWindowsMessageTable) {
    namespace wm = window_message;
    struct Case {
        const char* name;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        // The event to act on, the result to return, and the lParam handed on for events that need
        // it. A result of nullopt leaves the message to the default procedure, while 0 or 1 is the
        // answer itself.
        RoutedMessage expected;
    };
    // The same `endSession` message goes two ways by its wParam: 1 announces the shutdown, 0 does
    // nothing but is still answered. The new DPI in the wParam, 0x78 = 120 in both halves, is not
    // part of the result; only the lParam is carried along.
    const Case cases[] = {
        {"creating keeps the object", wm::ncCreate, 0, 0x1234, {HostEvent::windowCreating, std::nullopt, 0x1234}},
        {"the session may end", wm::queryEndSession, 0, 0, {HostEvent::none, 1, 0}},
        {"the session ends", wm::endSession, 1, 0, {HostEvent::notifyShutdown, 0, 0}},
        {"the end was called off", wm::endSession, 0, 0, {HostEvent::none, 0, 0}},
        {"destroyed", wm::destroy, 0, 0, {HostEvent::windowDestroyed, 0, 0}},
        {"resized", wm::size, 0, 0, {HostEvent::resizeContent, 0, 0}},
        {"activated", wm::activate, 1, 0, {HostEvent::focusContent, 0, 0}},
        {"new DPI", wm::dpiChanged, 0x00780078, 0x5678, {HostEvent::moveToSuggestedRect, 0, 0x5678}},
        {"colours changed", wm::dwmColorizationColorChanged, 0, 0, {HostEvent::applyTheme, 0, 0}},
        {"fonts changed, then the default", wm::fontChange, 0, 0, {HostEvent::reloadFonts, std::nullopt, 0}},
        {"anything else is the default's", 0x000F, 0, 0, {HostEvent::none, std::nullopt, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowMessageRouter::route(c.message, c.wParam, c.lParam), c.expected);
    }
}

TEST(PluginOrder, TwelveRowsWithTheDesktopPluginNinth) {
    const QList<PluginRow> rows = PluginOrder::rows();
    const QStringList names = {"DeepLinksPlugin", "WindowFramePlugin",   "PushMessagingCorePlugin",
                               "SecureStorePlugin", "ClipboardPlugin",   "ScreenInfoPlugin",
                               "SqlitePlugin",      "SystemProxyPlugin", "YxWindowsPluginCApi",
                               "TrayPlugin",        "UrlLauncherPlugin", "WindowManagerPlugin"};
    // An ASSERT, because the loop reads `names` at the same index and would run past its twelve
    // entries if there were more rows.
    ASSERT_EQ(rows.size(), 12);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Orders count from 1 and list positions from 0, so the ninth plugin stands at index 8.
        EXPECT_EQ(rows[i].order, i + 1);
        EXPECT_EQ(rows[i].registrarName, names[i]);
    }
}

TEST(PluginOrder, EachRegistrationRunsUnderItsOwnRowInOrder) {
    QStringList ran;
    // The registrations not set below stay empty. They must be passed over quietly, since the
    // returned failures and the console name only the one that throws.
    HostPlugins plugins;
    plugins.deepLinks = [&] { ran << "deep links"; };
    plugins.systemProxy = [&] { ran << "system proxy"; };
    // Thrown in the middle on purpose: the registrar has to catch it, report it and still run the
    // later window management row.
    plugins.yxWindows = [&] { throw std::runtime_error("no plugin library"); };
    plugins.windowManagement = [&] { ran << "window management"; };

    engine::plugins::PluginRegistrar registrar;
    // The moved lambdas still refer to `ran`, so it has to outlive the `registerAll` call below.
    registerAppPlugins(registrar, std::move(plugins));
    std::ostringstream console;
    EXPECT_EQ(registrar.registerAll(console), QStringList{"YxWindowsPluginCApi"});
    EXPECT_EQ(console.str(), "YxWindowsPluginCApi: no plugin library\n");
    EXPECT_EQ(ran, (QStringList{"deep links", "system proxy", "window management"}));
}

TEST(ProgramPlugins, TheProgramsTwelveThenTheApplicationsAllRegisterHere) {
    engine::channels::InProcessMessenger messenger;
    // Built on the messenger and used to build the registrar, so both must stay alive while the
    // registrations run and the channel is called.
    engine::plugins::EnginePlugins enginePlugins(messenger);
    engine::plugins::PluginRegistrar registrar = programPlugins(enginePlugins);
    QStringList expected;
    for (const PluginRow& row : PluginOrder::rows()) expected << row.registrarName;
    expected << shell::appPluginOrder();
    EXPECT_EQ(registrar.names(), expected);
    EXPECT_EQ(registrar.names().indexOf("YxWindowsPluginCApi"), 8);
    std::ostringstream console;
    EXPECT_EQ(registrar.registerAll(console), QStringList{});
    EXPECT_EQ(console.str(), "");

    // Row 9 is the desktop plugin library's own registration: its channel now answers.
    EXPECT_EQ(enginePlugins.size(), 1u);
    engine::channels::MethodChannel channel(messenger, QStringLiteral("yx_windows"));
    const engine::channels::MethodReply reply =
        engine::testing::runTask(channel.invokeMethod(QStringLiteral("getPlatformVersion")));
    // `std::get` throws on the wrong alternative, so an error reply has to end the test here.
    ASSERT_TRUE(std::holds_alternative<engine::channels::Value>(reply));
    const QString* text = std::get<engine::channels::Value>(reply).as<QString>();
    ASSERT_TRUE(text);
    // The plugin names the platform it runs on, so this expectation holds for a Linux build of the
    // tests.
    EXPECT_TRUE(text->startsWith("Linux ")) << text->toStdString();
}

TEST(Utf8Args, TheProgramPathIsNeverPassedOn) {
    const char* program[] = {"/usr/bin/ombrix"};
    EXPECT_EQ(Utf8Args::fromArgv(1, program), QStringList{});
    // A count of zero must return before the null pointer is read.
    EXPECT_EQ(Utf8Args::fromArgv(0, nullptr), QStringList{});
    EXPECT_EQ(Utf8Args::fromWide({u"C:\\ombrix.exe"}), QStringList{});
    EXPECT_EQ(Utf8Args::fromWide({}), QStringList{});
}

// Six arguments give five results: the program path is dropped, and each bad one keeps its place
// so that later arguments do not shift. `C3 28` is a lead byte without its continuation, and `ED
// A0 80` would encode a surrogate, which UTF-8 forbids.
TEST(Utf8Args, AnInvalidArgumentBecomesEmptyInItsPlace) {
    const char* argv[] = {"ombrix", "ombrix://add/x", "\xC3\x28", "\xE4\xB8\xAD", "\xED\xA0\x80", "--quit"};
    EXPECT_EQ(Utf8Args::fromArgv(6, argv),
              (QStringList{"ombrix://add/x", "", QString::fromUtf8("\xE4\xB8\xAD"), "", "--quit"}));

    // A lone high surrogate and a lone low one are both invalid, while the emoji is a proper pair
    // and survives. The last argument becomes empty as a whole: its valid `b` is not kept.
    const std::vector<std::u16string> wide = {u"ombrix.exe", u"a", std::u16string(1, char16_t(0xD800)),
                                              u"\U0001F600", std::u16string{char16_t(0xDC00), u'b'}};
    EXPECT_EQ(Utf8Args::fromWide(wide), (QStringList{"a", "", QString::fromUtf8("\xF0\x9F\x98\x80"), ""}));
    EXPECT_EQ(Utf8Args::wideToUtf8(u""), QByteArray());
    EXPECT_EQ(Utf8Args::wideToUtf8(u"\u4E2D"), QByteArray("\xE4\xB8\xAD"));
}

} // namespace
