#include "DesktopWindow.h"

#include <QCloseEvent>
#include <QLayout>
#include <QVBoxLayout>

namespace shell {

DesktopWindow::DesktopWindow(SettingsStore& settings, bool hasTray, QWidget* parent)
    : QWidget(parent), m_geometry(settings), m_hasTray(hasTray) {
    setObjectName(QStringLiteral("desktopWindow"));
    setWindowTitle(QStringLiteral("Ombrix"));
    setWindowFlag(Qt::FramelessWindowHint);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    setLayout(column.release());
}

void DesktopWindow::setRoot(std::unique_ptr<QWidget> root) {
    root->setParent(this);
    layout()->addWidget(root.release());
}

void DesktopWindow::hideToTray() {
    if (m_hasTray) hide();
    else showMinimized();
}

void DesktopWindow::showFromTray() {
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

void DesktopWindow::closeEvent(QCloseEvent* event) {
    if (m_allowClose) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_beforeHide) m_beforeHide();
    hideToTray();
}

WindowState DesktopWindow::currentState() const {
    if (isMinimized()) return WindowState::minimized;
    if (isFullScreen()) return WindowState::fullScreen;
    if (isMaximized()) return WindowState::maximized;
    return WindowState::normal;
}

void DesktopWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isVisible()) m_geometry.onWindowMoved(pos(), currentState());
}

void DesktopWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible()) m_geometry.onWindowResized(size(), currentState());
}

} // namespace shell
