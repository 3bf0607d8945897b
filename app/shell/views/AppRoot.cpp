#include "AppRoot.h"

#include "HomeShell.h"
#include "LanguageController.h"
#include "MakeChild.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "SnackBarView.h"
#include "SystemColorScheme.h"
#include "Theme.h"
#include "WindowButtonStrip.h"

#include <QApplication>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace shell {

AppRoot::AppRoot(settings::SettingsStore& settings, settings::LanguageController& language, HomeServices home, PageFactory pages,
                 QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_home(std::move(home)),
      m_texts(language.localizations()),
      m_themeMode(settings.themeMode()),
      m_applicationPalette(QApplication::palette()), m_wheelGuard(std::make_unique<ui::WheelGuard>()),
      m_keyboardFocus(std::make_unique<ui::KeyboardFocus>()), m_keyboardActs(std::make_unique<ui::KeyboardActs>()) {
    setObjectName(QStringLiteral("appRoot"));
    // The home shell first; the pages that cover the whole window go above it.
    m_window = ui::makeChild<QStackedWidget>(this);
    m_window->setObjectName(QStringLiteral("rootNavigator"));
    // The table starts narrow, as for a width not known yet; the first layout picks the real one.
    m_navigator =
        ui::makeChild<Navigator>(this, std::move(pages), RouteTable(RouteTableKind::narrow), m_texts, *m_window);
    m_shell = ui::makeChild<HomeShell>(m_window, m_home, *m_navigator, m_texts);
    m_window->addWidget(m_shell);
    m_editorPages = std::make_unique<ui::StackedEditorPageHost>(*m_window);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    // Crossing a width breakpoint changes the layout, so no layout may hold the window wider.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSpacing(0);
    // A page that covers the window covers the shell's title bar too: the window buttons stay.
    auto* strip = ui::makeChild<WindowButtonStrip>(this, m_home.hideWindow);
    strip->hide();
    connect(m_window, &QStackedWidget::currentChanged, strip,
            [this, strip] { strip->setVisible(m_window->currentWidget() != m_shell); });
    column->addWidget(strip);
    column->addWidget(m_window);
    setLayout(column.release());
    // Made after the shell, so it lies above it and above the drawer.
    m_snackBar = ui::makeChild<ui::SnackBarView>(this);
    m_snackBar->retranslate(m_texts);
    if (m_home.snackBars) {
        m_home.snackBars->attachHost();
        m_snackBar->follow(*m_home.snackBars);
    }
    m_navigator->go(QStringLiteral("/node"));
    applyTheme();
    m_languageSubscription = language.changes().subscribe([this](settings::Language value) { applyLanguage(value); });
    m_undoneSubscription = settings.undone().subscribe([this](const QStringList&) { showStoredSettings(); });
    auto* scheme = ui::makeChild<SystemColorScheme>(this);
    connect(scheme, &SystemColorScheme::changed, this, &AppRoot::systemColorSchemeChanged);
}

AppRoot::~AppRoot() {
    if (m_home.snackBars) m_home.snackBars->detachHost();
    QApplication::setPalette(m_applicationPalette);
}

void AppRoot::showMessage(const QString& text) {
    if (m_home.snackBars) m_home.snackBars->showSnackBar(text);
}

void AppRoot::showCopyable(const QString& text, const settings::SnackBarCopy& copy) {
    if (m_home.snackBars) m_home.snackBars->showCopyable(text, copy);
}

QWidget* AppRoot::windowContent() const { return m_window->currentWidget(); }

void AppRoot::applyThemeMode(settings::ThemeMode mode) {
    m_themeMode = mode;
    applyTheme();
    emit appearanceChanged();
}

void AppRoot::systemColorSchemeChanged(bool dark) {
    if (m_themeMode != settings::ThemeMode::system || dark == m_dark) return;
    applyTheme(dark);
    emit appearanceChanged();
}

void AppRoot::applyTheme(std::optional<bool> systemDark) {
    m_dark = m_themeMode == settings::ThemeMode::system && systemDark ? *systemDark : ui::isDark(m_themeMode);
    const QPalette palette = ui::themePalette(m_dark);
    // Under a style sheet no widget inherits its parent's palette, and a palette set on the
    // root itself is undone by the sheet's next polish; every widget takes the application's,
    // so that is where the theme goes.
    QApplication::setPalette(palette);
    setAutoFillBackground(true);
    setStyleSheet(ui::themeStyleSheet(palette));
    setFont(ui::themeFont(m_texts.language(), QApplication::font()));
}

void AppRoot::applyLanguage(settings::Language language) {
    if (language == m_texts.language()) return;
    m_texts = settings::AppLocalizations(language);
    setFont(ui::themeFont(language, QApplication::font()));
    m_navigator->retranslate(m_texts);
    m_shell->retranslate(m_texts);
    m_snackBar->retranslate(m_texts);
    emit appearanceChanged();
}

void AppRoot::showStoredSettings() {
    m_themeMode = m_settings.themeMode();
    applyTheme();
    m_navigator->rebuild();
    emit appearanceChanged();
}

void AppRoot::resizeEvent(QResizeEvent* event) {
    // By the window's width, as the home layout goes: the window's resize border makes the root
    // a little narrower than the window.
    const int width = window()->width();
    m_windowWidth.setWidth(width);
    m_navigator->setTable(RouteTable(routeTableForWidth(width)));
    QWidget::resizeEvent(event);
}

} // namespace shell
