#include "DesktopWindow.h"

#include "Detach.h"
#include "Log.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

namespace shell {
namespace {

constexpr int kResizeMargin = 5;

Qt::CursorShape cursorForEdges(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

Qt::Edges resizeEdgesAt(QSize size, QPoint pos, int margin) {
    Qt::Edges edges;
    if (margin <= 0 || !QRect(QPoint(0, 0), size).contains(pos)) return edges;
    if (pos.x() < margin) edges |= Qt::LeftEdge;
    else if (pos.x() >= size.width() - margin) edges |= Qt::RightEdge;
    if (pos.y() < margin) edges |= Qt::TopEdge;
    else if (pos.y() >= size.height() - margin) edges |= Qt::BottomEdge;
    return edges;
}

DesktopWindow::DesktopWindow(settings::SettingsStore& settings, bool hasTray, QWidget* parent)
    : QWidget(parent), m_geometry(settings), m_hasTray(hasTray) {
    setObjectName(QStringLiteral("desktopWindow"));
    setWindowTitle(QStringLiteral("Ombrix"));
    setWindowFlag(Qt::FramelessWindowHint);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    setLayout(column.release());
    // Moves reach the window only over its margin, where they choose the cursor.
    setMouseTracking(true);
    applyResizeMargin();
}

void DesktopWindow::setRoot(std::unique_ptr<QWidget> root) {
    root->setParent(this);
    // Its own cursor, so that the window's resize cursor does not pass on to it.
    root->setCursor(Qt::ArrowCursor);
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

int DesktopWindow::resizeMargin() const {
    return windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen) ? 0 : kResizeMargin;
}

void DesktopWindow::applyResizeMargin() {
    const int margin = resizeMargin();
    layout()->setContentsMargins(margin, margin, margin, margin);
    if (margin == 0) unsetCursor();
}

void DesktopWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) applyResizeMargin();
    QWidget::changeEvent(event);
}

void DesktopWindow::mouseMoveEvent(QMouseEvent* event) {
    const Qt::Edges edges = resizeEdgesAt(size(), event->position().toPoint(), resizeMargin());
    if (edges) setCursor(cursorForEdges(edges));
    else unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void DesktopWindow::mousePressEvent(QMouseEvent* event) {
    const Qt::Edges edges = resizeEdgesAt(size(), event->position().toPoint(), resizeMargin());
    if (event->button() == Qt::LeftButton && edges && windowHandle()) {
        windowHandle()->startSystemResize(edges);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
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
