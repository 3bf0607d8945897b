#include "TrayIcon.h"

#include "LanguageController.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace shell {
namespace {

QStringList labels(const QMenu& menu) {
    QStringList found;
    for (const QAction* action : menu.actions())
        found << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return found;
}

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<settings::SettingsStore>(dir.path());
        language = std::make_unique<settings::LanguageController>(*settings, QStringList{"en-US"});
        tray = std::make_unique<TrayIcon>(
            statuses, *language, [this](TrayAction action) { actions << action; }, [] {});
        engine::testing::drainEvents();
    }
    void push(core::YxStatus status) {
        statuses.push(core::CoreStatusEvent{status});
        engine::testing::drainEvents();
    }

    QTemporaryDir dir;
    engine::ReplayStream<core::CoreStatusEvent> statuses;
    std::unique_ptr<settings::SettingsStore> settings;
    std::unique_ptr<settings::LanguageController> language;
    std::unique_ptr<TrayIcon> tray;
    QList<TrayAction> actions;
};

TEST_F(TrayIconTest, MenuFollowsTheStatusAndTheLanguage) {
    push(core::YxStatus::disconnected);
    EXPECT_EQ(labels(tray->menu()), (QStringList{"Connect", "-", "Quit"}));
    push(core::YxStatus::connecting);
    EXPECT_EQ(labels(tray->menu()), (QStringList{"Connecting (off)", "-", "Quit"}));
    push(core::YxStatus::connected);
    EXPECT_EQ(labels(tray->menu()), (QStringList{"Disconnect", "-", "Quit"}));
    language->chooseLanguage(settings::Language::zh);
    engine::testing::drainEvents();
    EXPECT_EQ(labels(tray->menu()), (QStringList{"断开", "-", "退出"}));
    push(core::YxStatus::unknown);
    EXPECT_EQ(labels(tray->menu()), (QStringList{"断开", "-", "退出"}));
}

TEST_F(TrayIconTest, ItemsRunTheirActions) {
    push(core::YxStatus::disconnected);
    tray->trigger("toggle_connection");
    push(core::YxStatus::connecting);
    tray->trigger("toggle_connection");  // disabled while connecting
    push(core::YxStatus::connected);
    tray->trigger("toggle_connection");
    tray->trigger("quit");
    EXPECT_EQ(actions, (QList<TrayAction>{TrayAction::connect, TrayAction::disconnect, TrayAction::quit}));
}

} // namespace
} // namespace shell
