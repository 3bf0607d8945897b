#include "WindowButtonStrip.h"

#include "MakeChild.h"
#include "WindowButtons.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWindow>

namespace shell {

WindowButtonStrip::WindowButtonStrip(std::function<void()> hideWindow, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("windowButtonStrip"));
    setAutoFillBackground(true);
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(ui::makeChild<WindowButtons>(this, std::move(hideWindow)));
    setLayout(row.release());
}

void WindowButtonStrip::mousePressEvent(QMouseEvent* event) {
    // The frame is drawn by us, so the window is moved by the system from here.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

} // namespace shell
