#pragma once

#include "AppLocalizations.h"
#include "EditorPageHost.h"
#include "KeyboardActs.h"
#include "KeyboardFocus.h"
#include "HomeServices.h"
#include "Navigator.h"
#include "SettingsTypes.h"
#include "WheelGuard.h"
#include "WindowWidthModel.h"

#include "Subscription.h"

#include <QPalette>
#include <QWidget>

class QStackedWidget;

#include <optional>

namespace settings {
struct SnackBarCopy;
}

namespace settings {
class LanguageController;
class SettingsStore;
} // namespace settings

namespace ui {
class SnackBarView;
} // namespace ui

namespace shell {

class HomeShell;

// The root of the views: language and theme, the width model, the route table chosen by width,
// the navigator with the home shell around it, and the host of the short messages. The theme is
// the application's while the root lives (dialogs and menus follow it too).
class AppRoot final : public QWidget {
    Q_OBJECT
public:
    // pages: the pages of the branches; empty gives every branch its titled placeholder.
    AppRoot(settings::SettingsStore& settings, settings::LanguageController& language, HomeServices home, PageFactory pages = {},
            QWidget* parent = nullptr);
    ~AppRoot() override;

    // The caller stores the preference itself.
    void applyThemeMode(settings::ThemeMode mode);
    // The desktop's colour scheme changed; followed in the system theme only.
    void systemColorSchemeChanged(bool dark);
    settings::ThemeMode themeMode() const { return m_themeMode; }
    bool isDarkTheme() const { return m_dark; }
    const settings::AppLocalizations& texts() const { return m_texts; }

    const ui::WindowWidthModel& windowWidth() const { return m_windowWidth; }
    Navigator& navigator() { return *m_navigator; }
    HomeShell& homeShell() { return *m_shell; }
    // The home shell, or a page that covers the whole window above it.
    QWidget* windowContent() const;
    ui::SnackBarView& snackBarView() { return *m_snackBar; }
    // A short message in the snack bar; nothing without the home's message queue.
    void showMessage(const QString& text);
    // A message that stays until dismissed, with something to copy.
    void showCopyable(const QString& text, const settings::SnackBarCopy& copy);
    // Where editors shown as full pages go (ui::showEditor).
    ui::EditorPageHost& editorPages() { return *m_editorPages; }

signals:
    // After the language or the theme changed and the views follow it.
    void appearanceChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLanguage(settings::Language language);
    // A change the settings file did not take was undone: the views show the stored values.
    void showStoredSettings();
    void applyTheme(std::optional<bool> systemDark = std::nullopt);

    settings::SettingsStore& m_settings;
    HomeServices m_home;
    settings::AppLocalizations m_texts;
    settings::ThemeMode m_themeMode;
    bool m_dark = false;
    ui::WindowWidthModel m_windowWidth;
    QStackedWidget* m_window;
    Navigator* m_navigator;
    HomeShell* m_shell;
    ui::SnackBarView* m_snackBar;
    std::unique_ptr<ui::StackedEditorPageHost> m_editorPages;
    QPalette m_applicationPalette;
    // The input rules of every view: the wheel turns no unfocused value, the focus shows.
    std::unique_ptr<ui::WheelGuard> m_wheelGuard;
    std::unique_ptr<ui::KeyboardFocus> m_keyboardFocus;
    std::unique_ptr<ui::KeyboardActs> m_keyboardActs;
    engine::Subscription m_languageSubscription;
    engine::Subscription m_undoneSubscription;
};

} // namespace shell
