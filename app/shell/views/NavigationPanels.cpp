#include "NavigationPanels.h"

#include "Assets.h"
#include "ConnectButton.h"
#include "MakeChild.h"
#include "NavigationEntries.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace shell {

MainNavigationRail::MainNavigationRail(ConnectionHolder& holder, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("navigationRail"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(112);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(4, 16, 4, 16);
    column->setSpacing(16);
    auto* logo = ui::makeChild<QLabel>(this);
    logo->setObjectName(QStringLiteral("railLogo"));
    logo->setPixmap(ui::assetPixmap(QStringLiteral("O"), 32));
    logo->setFixedSize(32, 32);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    m_connect = ui::makeChild<ConnectButton>(this, holder, ConnectButtonSize::large, texts);
    column->addWidget(m_connect, 0, Qt::AlignHCenter);
    m_entries = ui::makeChild<NavigationEntries>(this, NavigationEntries::Direction::column, false, texts);
    column->addWidget(m_entries, 1);
    setLayout(column.release());
}

void MainNavigationRail::retranslate(const settings::AppLocalizations& texts) {
    m_connect->retranslate(texts);
    m_entries->retranslate(texts);
}

void MainNavigationRail::mousePressEvent(QMouseEvent* event) {
    // Enabled buttons take their own presses, but a disabled one (the connect button while busy)
    // passes them on: it is not an empty part of the rail either.
    bool onButton = false;
    for (QWidget* w = childAt(event->position().toPoint()); w && w != this; w = w->parentWidget())
        onButton = onButton || qobject_cast<QAbstractButton*>(w);
    if (event->button() == Qt::LeftButton && !onButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

HomeNavigationBar::HomeNavigationBar(ConnectionHolder& holder, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("navigationBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(96);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(4, 12, 4, 12);
    column->setSpacing(12);
    m_connect = ui::makeChild<ConnectButton>(this, holder, ConnectButtonSize::small, texts);
    column->addWidget(m_connect, 0, Qt::AlignHCenter);
    m_entries = ui::makeChild<NavigationEntries>(this, NavigationEntries::Direction::column, true, texts);
    column->addWidget(m_entries, 1);
    setLayout(column.release());
}

void HomeNavigationBar::retranslate(const settings::AppLocalizations& texts) {
    m_connect->retranslate(texts);
    m_entries->retranslate(texts);
}

} // namespace shell
