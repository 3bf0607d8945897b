#pragma once

#include "WindowGeometry.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

namespace settings {
class SettingsStore;
} // namespace settings

namespace shell {


// The edges of a window of the given size that a pointer at pos (in window coordinates) grabs for
// resizing: those within margin of it, two at a corner; none inside, outside or with no margin.
Qt::Edges resizeEdgesAt(QSize size, QPoint pos, int margin);

// The main window: frameless (the root draws its own title bar), its normal geometry kept in the
// settings. A close request of the system runs the clean-up to its end and only then hides the
// window; where the desktop has no tray it minimises instead, so the window stays reachable.
// Without a system frame, a thin margin around the root lets the user resize the window.
class DesktopWindow final : public QWidget {
    Q_OBJECT
public:
    using BeforeHide = std::function<QCoro::Task<>()>;

    DesktopWindow(settings::SettingsStore& settings, bool hasTray, QWidget* parent = nullptr);

    // The root view inside the window; the window owns it from now on.
    void setRoot(std::unique_ptr<QWidget> root);
    // Hides the window, or minimises it without a tray. Runs no clean-up (the title bar's close).
    void hideToTray();
    void showFromTray() { bringToFront(); }
    // Shows the window in front: a minimised one restored to how it was before, a maximised one
    // kept maximised, any other shown normally; then raised and given the focus.
    void bringToFront();
    // Awaited on a system close request before the window hides; its errors are its own to
    // report, the window hides in any case.
    void setBeforeHide(BeforeHide beforeHide) { m_beforeHide = std::move(beforeHide); }
    // Whether a system close request is waiting for the clean-up.
    bool isCleaningUp() const { return m_cleaningUp; }
    // Lets the next close request really close the window (quit).
    void allowClose() { m_allowClose = true; }
    // The width of the resize border: none while maximised or full screen.
    int resizeMargin() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> hideAfterCleanup();
    WindowState currentState() const;
    void applyResizeMargin();

    WindowGeometryKeeper m_geometry;
    bool m_hasTray;
    bool m_allowClose = false;
    bool m_cleaningUp = false;
    BeforeHide m_beforeHide;
};

} // namespace shell
