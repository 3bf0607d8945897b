#pragma once

#include "WindowGeometry.h"

#include <QWidget>

#include <functional>

namespace shell {

class SettingsStore;

// The main window: frameless (the root draws its own title bar), its normal geometry kept in the
// settings. A close request of the system runs the clean-up and then hides the window; where the
// desktop has no tray it minimises instead, so the window stays reachable.
class DesktopWindow final : public QWidget {
    Q_OBJECT
public:
    DesktopWindow(SettingsStore& settings, bool hasTray, QWidget* parent = nullptr);

    // The root view inside the window; the window owns it from now on.
    void setRoot(std::unique_ptr<QWidget> root);
    // Hides the window, or minimises it without a tray.
    void hideToTray();
    void showFromTray();
    // Runs before the window hides on a system close request.
    void setBeforeHide(std::function<void()> beforeHide) { m_beforeHide = std::move(beforeHide); }
    // Lets the next close request really close the window (quit).
    void allowClose() { m_allowClose = true; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WindowState currentState() const;

    WindowGeometryKeeper m_geometry;
    bool m_hasTray;
    bool m_allowClose = false;
    std::function<void()> m_beforeHide;
};

} // namespace shell
