#include "HomeShell.h"

#include "ConnectButton.h"
#include "HomeDashboard.h"
#include "HomeServices.h"
#include "MakeChild.h"
#include "NavigationEntries.h"
#include "NavigationPanels.h"
#include "Navigator.h"
#include "SideDrawer.h"
#include "SnackBarView.h"
#include "WindowButtons.h"
#include "WindowTitleBar.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace shell {

HomeShell::HomeShell(HomeServices& services, Navigator& navigator, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_navigator(navigator) {
    setObjectName(QStringLiteral("homeShell"));
    navigator.setParent(this);
    m_rail = ui::makeChild<MainNavigationRail>(this, services.connection, texts);
    m_bar = ui::makeChild<HomeNavigationBar>(this, services.connection, texts);
    m_bottomBarFrame = ui::makeChild<QWidget>(this);
    m_bottomBarFrame->setObjectName(QStringLiteral("bottomBar"));
    m_bottomBarFrame->setAttribute(Qt::WA_StyledBackground);
    auto bottomRow = std::make_unique<QHBoxLayout>();
    bottomRow->setContentsMargins(0, 0, 0, 0);
    m_bottomBar = ui::makeChild<NavigationEntries>(m_bottomBarFrame, NavigationEntries::Direction::row, true, texts);
    bottomRow->addWidget(m_bottomBar);
    m_bottomBarFrame->setLayout(bottomRow.release());
    ui::keepSnackBarClearOf(*m_bottomBarFrame);
    m_titleBar = ui::makeChild<WindowTitleBar>(this, services.hideWindow);
    m_windowButtons = ui::makeChild<WindowButtons>(this, services.hideWindow);
    m_windowButtons->setFixedHeight(48);
    m_floatingConnect = ui::makeChild<ConnectButton>(this, services.connection, ConnectButtonSize::regular, texts);
    m_floatingConnect->setObjectName(QStringLiteral("floatingConnectButton"));
    ui::keepSnackBarClearOf(*m_floatingConnect);
    m_dashboard = ui::makeChild<HomeDashboard>(this, services, texts);
    m_drawer = ui::makeChild<SideDrawer>(this);

    for (NavigationEntries* entries : {m_rail->entries(), m_bar->entries(), m_bottomBar}) {
        connect(entries, &NavigationEntries::destinationTapped, this,
                [this](int branch) { m_navigator.go(homeDestination(branch).path); });
        connect(&m_navigator, &Navigator::branchChanged, entries, &NavigationEntries::setCurrent);
        entries->setCurrent(qMax(0, m_navigator.currentBranch()));
    }
    connect(m_titleBar, &WindowTitleBar::panelRequested, this, &HomeShell::openDashboardDrawer);
    for (QWidget* w : std::initializer_list<QWidget*>{m_rail, m_bar, m_bottomBarFrame, m_titleBar, m_windowButtons,
                                                     m_floatingConnect})
        w->hide();
}

void HomeShell::retranslate(const settings::AppLocalizations& texts) {
    m_rail->retranslate(texts);
    m_bar->retranslate(texts);
    m_bottomBar->retranslate(texts);
    m_floatingConnect->retranslate(texts);
    m_dashboard->retranslate(texts);
}

void HomeShell::openDashboardDrawer() {
    if (m_layout && *m_layout != HomeLayout::wide) m_drawer->open();
}

bool HomeShell::isDashboardDrawerOpen() const { return m_drawer->isOpen(); }

NavigationEntries* HomeShell::currentEntries() const {
    if (!m_layout) return nullptr;
    switch (*m_layout) {
    case HomeLayout::wide: return m_rail->entries();
    case HomeLayout::middle: return m_bar->entries();
    case HomeLayout::narrow: return m_bottomBar;
    }
    return nullptr;
}

void HomeShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // By the window's width: the window's resize border makes the shell a little narrower.
    applyLayout(homeLayoutForWidth(window()->width()));
    placeFloatingButton();
}

QWidget* HomeShell::divider(Qt::Orientation orientation) {
    auto* line = ui::makeChild<QFrame>(this);
    line->setProperty("divider", true);
    if (orientation == Qt::Vertical) line->setFixedWidth(1);
    else line->setFixedHeight(1);
    m_dividers.append(line);
    return line;
}

void HomeShell::applyLayout(HomeLayout layout) {
    if (m_layout == layout) return;
    m_layout = layout;
    // Take the widgets out of the old arrangement; they stay children of the shell.
    std::unique_ptr<QLayout> old(this->layout());
    old.reset();
    qDeleteAll(m_dividers);
    m_dividers.clear();
    m_drawer->close();
    for (QWidget* w : std::initializer_list<QWidget*>{m_rail, m_bar, m_bottomBarFrame, m_titleBar, m_windowButtons,
                                                     m_floatingConnect})
        w->hide();

    auto root = std::make_unique<QVBoxLayout>();
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->setSizeConstraint(QLayout::SetNoConstraint);
    if (layout == HomeLayout::wide) {
        auto row = std::make_unique<QHBoxLayout>();
        row->setSpacing(0);
        row->addWidget(m_rail);
        row->addWidget(divider(Qt::Vertical));
        auto column = std::make_unique<QVBoxLayout>();
        column->setSpacing(0);
        column->addWidget(m_windowButtons, 0, Qt::AlignRight);
        column->addWidget(divider(Qt::Horizontal));
        auto content = std::make_unique<QHBoxLayout>();
        content->setSpacing(0);
        content->addWidget(&m_navigator, 1);
        content->addWidget(divider(Qt::Vertical));
        m_dashboard->setParent(this);
        m_dashboard->setFixedWidth(420);
        content->addWidget(m_dashboard);
        column->addLayout(content.release(), 1);
        row->addLayout(column.release(), 1);
        root->addLayout(row.release(), 1);
        m_rail->show();
        m_windowButtons->show();
        m_dashboard->show();
    } else {
        root->addWidget(m_titleBar);
        root->addWidget(divider(Qt::Horizontal));
        m_dashboard->setMinimumWidth(0);
        m_dashboard->setMaximumWidth(QWIDGETSIZE_MAX);
        m_drawer->setContent(m_dashboard);
        m_titleBar->show();
        if (layout == HomeLayout::middle) {
            auto row = std::make_unique<QHBoxLayout>();
            row->setSpacing(0);
            row->addWidget(m_bar);
            row->addWidget(divider(Qt::Vertical));
            row->addWidget(&m_navigator, 1);
            root->addLayout(row.release(), 1);
            m_bar->show();
        } else {
            root->addWidget(&m_navigator, 1);
            root->addWidget(divider(Qt::Horizontal));
            root->addWidget(m_bottomBarFrame);
            m_bottomBarFrame->show();
            m_floatingConnect->show();
        }
    }
    setLayout(root.release());
    // A layout set while the shell is first being shown is not run by itself; run it now.
    this->layout()->activate();
    m_navigator.show();
    m_floatingConnect->raise();
    m_drawer->raise();
}

void HomeShell::placeFloatingButton() {
    // Not isVisible(): before the window is first shown no child of it is visible, bar or not.
    const int bottomBarHeight = m_bottomBarFrame->isHidden() ? 0 : m_bottomBarFrame->sizeHint().height();
    m_floatingConnect->move(width() - m_floatingConnect->width() - 16,
                            height() - bottomBarHeight - m_floatingConnect->height() - 16);
    m_floatingConnect->raise();
}

} // namespace shell
