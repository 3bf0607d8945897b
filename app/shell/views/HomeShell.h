#pragma once

#include "AppLocalizations.h"
#include "HomeLayout.h"

#include <QWidget>

#include <optional>

namespace shell {

struct HomeServices;
class BottomBar;
class ConnectButton;
class HomeDashboard;
class HomeNavigationBar;
class MainNavigationRail;
class NavigationEntries;
class Navigator;
class SideDrawer;
class WindowButtons;
class WindowTitleBar;

// The frame around every top-level page. By width: rail, window buttons and an open dashboard
// (wide); title bar and labelled rail with the dashboard in a drawer (middle); title bar,
// bottom bar, floating connect button and the drawer (narrow).
class HomeShell final : public QWidget {
    Q_OBJECT
public:
    HomeShell(HomeServices& services, Navigator& navigator, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<HomeLayout> currentLayout() const { return m_layout; }
    void retranslate(const settings::AppLocalizations& texts);
    void openDashboardDrawer();
    bool isDashboardDrawerOpen() const;
    HomeDashboard* dashboard() const { return m_dashboard; }
    // The navigation of the current layout.
    NavigationEntries* currentEntries() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayout(HomeLayout layout);
    void placeFloatingButton();
    QWidget* divider(Qt::Orientation orientation);

    Navigator& m_navigator;
    std::optional<HomeLayout> m_layout;
    MainNavigationRail* m_rail;
    HomeNavigationBar* m_bar;
    NavigationEntries* m_bottomBar;
    QWidget* m_bottomBarFrame;
    WindowTitleBar* m_titleBar;
    WindowButtons* m_windowButtons;
    ConnectButton* m_floatingConnect;
    HomeDashboard* m_dashboard;
    SideDrawer* m_drawer;
    QList<QWidget*> m_dividers;
};

} // namespace shell
