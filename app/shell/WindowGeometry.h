#pragma once

#include "Screens.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace settings {
class SettingsStore;
} // namespace settings

namespace shell {

enum class WindowState { normal, minimized, maximized, fullScreen };

// The height of the window's own title bar, along its top edge, with the window's buttons at its
// ends: the window has no frame of the window manager's.
inline constexpr int kWindowTitleBarHeight = 44;

// Where the window opens: at its stored position, or centred when no position is stored or the
// stored one would leave a part of the title bar, and so maybe a window button, on none of the
// screens now attached. It is centred on the screen with the pointer, else on the primary
// screen. A stored size larger than the available area of the screen it opens on shrinks to
// that area. A position beyond the settings' window limits counts as none, and a size is kept
// within them.
QRect initialWindowGeometry(std::optional<double> x, std::optional<double> y, double width, double height,
                            const QList<platform::ScreenArea>& screens, std::optional<QPoint> cursor);

QRect initialWindowGeometry(const settings::SettingsStore& settings, const platform::Screens& screens);

// Keeps the window's geometry in the settings as the user moves and resizes it. Only the
// normal geometry is kept, so a minimised or maximised window reopens where it was.
class WindowGeometryKeeper {
public:
    explicit WindowGeometryKeeper(settings::SettingsStore& settings);

    void onWindowMoved(QPoint position, WindowState state);
    void onWindowResized(QSize size, WindowState state);

private:
    settings::SettingsStore& m_settings;
};

} // namespace shell
