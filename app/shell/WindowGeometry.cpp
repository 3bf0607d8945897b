#include "WindowGeometry.h"

#include "SettingsStore.h"

#include "Log.h"

#include <algorithm>
#include <cmath>

namespace shell {
namespace {

const platform::ScreenArea* screenForCentring(const QList<platform::ScreenArea>& screens, std::optional<QPoint> cursor) {
    if (cursor) {
        for (const auto& screen : screens)
            if (screen.available.contains(*cursor)) return &screen;
    }
    for (const auto& screen : screens)
        if (screen.primary) return &screen;
    return screens.isEmpty() ? nullptr : &screens.front();
}

// Numbers beyond the settings' window limits would overflow QRect's int arithmetic: such a
// position counts as none and such a size is brought to the nearest limit.
constexpr double kLimit = settings::SettingsStore::kWindowExtentLimit;

std::optional<int> position(std::optional<double> value) {
    if (!value || !(*value >= -kLimit && *value <= kLimit)) return std::nullopt;
    return static_cast<int>(std::lround(*value));
}

int extent(double value) {
    return static_cast<int>(std::lround(std::isnan(value) ? 1.0 : std::clamp(value, 1.0, kLimit)));
}

} // namespace

QRect initialWindowGeometry(std::optional<double> x, std::optional<double> y, double width, double height,
                            const QList<platform::ScreenArea>& screens, std::optional<QPoint> cursor) {
    const QSize size(extent(width), extent(height));
    const std::optional<int> left = position(x);
    const std::optional<int> top = position(y);
    if (left && top) {
        const QRect stored(QPoint(*left, *top), size);
        for (const auto& screen : screens)
            if (screen.available.intersects(stored)) return stored;
    }
    const platform::ScreenArea* screen = screenForCentring(screens, cursor);
    if (!screen) return QRect(QPoint(0, 0), size);
    const QRect& area = screen->available;
    const QPoint topLeft(static_cast<int>(std::lround(area.x() + area.width() / 2.0 - size.width() / 2.0)),
                         static_cast<int>(std::lround(area.y() + area.height() / 2.0 - size.height() / 2.0)));
    return QRect(topLeft, size);
}

QRect initialWindowGeometry(const settings::SettingsStore& settings, const platform::Screens& screens) {
    return initialWindowGeometry(settings.windowX(), settings.windowY(), settings.windowWidth(),
                                 settings.windowHeight(), screens.screens(), screens.cursorPosition());
}

WindowGeometryKeeper::WindowGeometryKeeper(settings::SettingsStore& settings) : m_settings(settings) {}

void WindowGeometryKeeper::onWindowMoved(QPoint position, WindowState state) {
    engine::logDebug(QStringLiteral("window move x: %1, y: %2").arg(position.x()).arg(position.y()));
    if (state != WindowState::normal) return;
    m_settings.setWindowX(position.x());
    m_settings.setWindowY(position.y());
}

void WindowGeometryKeeper::onWindowResized(QSize size, WindowState state) {
    engine::logDebug(QStringLiteral("window resize width: %1, height: %2").arg(size.width()).arg(size.height()));
    if (state != WindowState::normal) return;
    m_settings.setWindowWidth(size.width());
    m_settings.setWindowHeight(size.height());
}

} // namespace shell
