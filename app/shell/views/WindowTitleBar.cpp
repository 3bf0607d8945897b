#include "WindowTitleBar.h"

#include "Assets.h"
#include "MakeChild.h"
#include "WindowButtons.h"
#include "WindowGeometry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

namespace shell {

WindowTitleBar::WindowTitleBar(std::function<void()> hideWindow, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("titleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kWindowTitleBarHeight);
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* logoBox = ui::makeChild<QLabel>(this);
    logoBox->setObjectName(QStringLiteral("titleLogo"));
    logoBox->setFixedSize(80, kWindowTitleBarHeight);
    logoBox->setAlignment(Qt::AlignCenter);
    logoBox->setPixmap(ui::assetPixmap(QStringLiteral("O"), 18));
    row->addWidget(logoBox);
    m_panel = ui::makeChild<QToolButton>(this);
    m_panel->setObjectName(QStringLiteral("panelButton"));
    m_panel->setProperty("flat", true);
    m_panel->setIconSize(QSize(20, 20));
    m_panel->setIcon(ui::assetIcon(QStringLiteral("panel"), palette().color(QPalette::WindowText)));
    row->addWidget(m_panel);
    row->addStretch(1);
    row->addWidget(ui::makeChild<WindowButtons>(this, std::move(hideWindow)));
    setLayout(row.release());
    connect(m_panel, &QToolButton::clicked, this, &WindowTitleBar::panelRequested);
}

void WindowTitleBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        m_panel->setIcon(ui::assetIcon(QStringLiteral("panel"), palette().color(QPalette::WindowText)));
    QWidget::changeEvent(event);
}

void WindowTitleBar::mousePressEvent(QMouseEvent* event) {
    // The frame is drawn by us, so the window is moved by the system from here.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

} // namespace shell
