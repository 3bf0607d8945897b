#pragma once

#include "AppLocalizations.h"
#include "HomeServices.h"
#include "Navigator.h"
#include "SettingsTypes.h"

#include "Subscription.h"

#include <QPalette>
#include <QWidget>

class QStackedWidget;

#include <optional>

namespace shell {

class HomeShell;
class LanguageController;
class SettingsStore;
class SnackBarView;

// The width of the window at the last layout; none before the first. Nobody is told of a change.
class WindowWidthModel {
public:
    std::optional<double> width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    // Below 600, or not laid out yet.
    bool isNarrowLayout() const { return !m_width || *m_width < 600; }

private:
    std::optional<double> m_width;
};

// The root of the views: language and theme, the width model, the route table chosen by width,
// the navigator with the home shell around it, and the host of the short messages. The theme is
// the application's while the root lives (dialogs and menus follow it too).
class AppRoot final : public QWidget {
    Q_OBJECT
public:
    // pages: the pages of the branches; empty gives every branch its titled placeholder.
    AppRoot(SettingsStore& settings, LanguageController& language, HomeServices home, PageFactory pages = {},
            QWidget* parent = nullptr);
    ~AppRoot() override;

    // The caller stores the preference itself.
    void applyThemeMode(ThemeMode mode);
    // The desktop's colour scheme changed; followed in the system theme only.
    void systemColorSchemeChanged(bool dark);
    ThemeMode themeMode() const { return m_themeMode; }
    bool isDarkTheme() const { return m_dark; }
    const AppLocalizations& texts() const { return m_texts; }

    const WindowWidthModel& windowWidth() const { return m_windowWidth; }
    Navigator& navigator() { return *m_navigator; }
    HomeShell& homeShell() { return *m_shell; }
    // The home shell, or a page that covers the whole window above it.
    QWidget* windowContent() const;
    SnackBarView& snackBarView() { return *m_snackBar; }

signals:
    // After the language or the theme changed and the views follow it.
    void appearanceChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLanguage(Language language);
    void applyTheme(std::optional<bool> systemDark = std::nullopt);

    HomeServices m_home;
    AppLocalizations m_texts;
    ThemeMode m_themeMode;
    bool m_dark = false;
    WindowWidthModel m_windowWidth;
    QStackedWidget* m_window;
    Navigator* m_navigator;
    HomeShell* m_shell;
    SnackBarView* m_snackBar;
    QPalette m_applicationPalette;
    engine::Subscription m_languageSubscription;
};

} // namespace shell
