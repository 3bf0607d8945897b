#include "DesktopWindow.h"

#include "Detach.h"
#include "Log.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPointer>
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

void DesktopWindow::bringToFront() {
    // Clearing only the minimised flag gives back the state before it, maximised included.
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) setWindowState(state & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void DesktopWindow::closeEvent(QCloseEvent* event) {
    if (m_allowClose) {
        event->accept();
        return;
    }
    event->ignore();
    // A second request while the clean-up runs waits for the same clean-up.
    if (m_cleaningUp) return;
    engine::detach(hideAfterCleanup(), QStringLiteral("DesktopWindow close"));
}

QCoro::Task<> DesktopWindow::hideAfterCleanup() {
    QPointer<DesktopWindow> self(this);
    if (m_beforeHide) {
        m_cleaningUp = true;
        // A copy in this frame: the window may go while the clean-up runs.
        const BeforeHide step = m_beforeHide;
        QString error;
        try {
            QCoro::Task<> cleanup = step();
            co_await std::move(cleanup);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) engine::reportError(QStringLiteral("_beforeExitCleanup"), error);
        if (!self) co_return;
        m_cleaningUp = false;
    }
    // A quit that came meanwhile has closed the window for good.
    if (!m_allowClose) hideToTray();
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
