#pragma once

#include "ConnectionLogState.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace settings {
class AppLocalizations;
}

namespace logs {

struct LogBadges;

// The search field, the filter chips, the menu and the scroll-to-end button: one row in a wide
// window, else two with the chips centred under the rest. Clicks become signals; the chips and
// the menu follow the state that comes back.
class LogFilterBar final : public QWidget {
    Q_OBJECT
public:
    LogFilterBar(const QString& searchText, QWidget* parent = nullptr);

    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    // Labels, colours and icons: once per language and theme, not per state.
    void applyLook(const LogBadges& badges);
    void applyState(const ConnectionLogState& state, const settings::AppLocalizations& texts);

    QLineEdit* searchField() const { return m_search; }
    QPushButton* directChip() const { return m_direct; }
    QPushButton* proxyChip() const { return m_proxy; }
    QPushButton* rejectChip() const { return m_reject; }
    QToolButton* problemsToggle() const { return m_problems; }
    QToolButton* menuButton() const { return m_menuButton; }
    QToolButton* scrollToEndButton() const { return m_scrollToEnd; }
    QMenu* menu() const { return m_menu; }
    QWidget* chips() const { return m_chips; }

signals:
    void searchChanged(const QString& text);
    void showDirectToggled();
    void showProxyToggled();
    void showRejectToggled();
    void problemsOnlyToggled();
    void showAppChanged(bool show);
    void showHandlerChanged(bool show);
    void scrollToEndRequested();

private:
    void placeWidgets();

    bool m_wide = false;
    bool m_showApp = false;
    bool m_showHandler = false;
    QLineEdit* m_search;
    QWidget* m_chips;
    QPushButton* m_direct;
    QPushButton* m_proxy;
    QPushButton* m_reject;
    QToolButton* m_problems;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QAction* m_showAppAction;
    QAction* m_showHandlerAction;
    QToolButton* m_scrollToEnd;
    QHBoxLayout* m_firstRow;
    QHBoxLayout* m_secondRow;
};

} // namespace logs
