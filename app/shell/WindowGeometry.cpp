/*
 * Works out the rectangle the window opens with and writes later moves and resizes back to the
 * settings. The settings overload collects the stored numbers and the screens for the other
 * overload, which cleans the numbers, tries the stored corner and otherwise centres. The keeper
 * writes the same four values that the next start reads, so the two halves meet only in the
 * settings.
 */
#include "WindowGeometry.h"

#include "SettingsStore.h"

#include "Log.h"

#include <algorithm>
#include <cmath>

namespace shell {
namespace {

// The result points into `screens`, so that list must outlive it. A point in a gap between screens
// gives null.
const platform::ScreenArea* screenAt(const QList<platform::ScreenArea>& screens, QPoint point) {
    for (const auto& screen : screens)
        if (screen.available.contains(point)) return &screen;
    return nullptr;
}

const platform::ScreenArea* screenForCentring(const QList<platform::ScreenArea>& screens, std::optional<QPoint> cursor) {
    if (cursor)
        if (const platform::ScreenArea* under = screenAt(screens, *cursor)) return under;
    for (const auto& screen : screens)
        if (screen.primary) return &screen;
    return screens.isEmpty() ? nullptr : &screens.front();
}

// Every corner of `rect` on a screen: a title bar across two screens side by side counts.
bool isOnScreens(const QRect& rect, const QList<platform::ScreenArea>& screens) {
    for (const QPoint corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        if (!screenAt(screens, corner)) return false;
    return true;
}

// Numbers beyond the settings' window limits would overflow QRect's int arithmetic: such a
// position counts as none and such a size is brought to the nearest limit.
constexpr double kLimit = settings::SettingsStore::kWindowExtentLimit;

// The range test is negated so that NaN, for which every comparison is false, also counts as no
// position. It comes before the cast, so the value fits an int.
std::optional<int> position(std::optional<double> value) {
    if (!value || !(*value >= -kLimit && *value <= kLimit)) return std::nullopt;
    return static_cast<int>(std::lround(*value));
}

// NaN is caught first because std::clamp would hand it back. 0.2 becomes 1 and 799.6 becomes 800.
int extent(double value) {
    return static_cast<int>(std::lround(std::isnan(value) ? 1.0 : std::clamp(value, 1.0, kLimit)));
}

} // namespace

QRect initialWindowGeometry(std::optional<double> x, std::optional<double> y, double width, double height,
                            const QList<platform::ScreenArea>& screens, std::optional<QPoint> cursor) {
    const QSize stored(extent(width), extent(height));
    // The lower bound of 1 by 1 keeps the window from vanishing on a screen that reports an empty
    // area.
    const auto fittedTo = [&](const platform::ScreenArea& screen) {
        return stored.boundedTo(screen.available.size().expandedTo(QSize(1, 1)));
    };
    const std::optional<int> left = position(x);
    const std::optional<int> top = position(y);
    // One coordinate alone is not enough: the window is then centred.
    if (left && top) {
        const QPoint corner(*left, *top);
        if (const platform::ScreenArea* screen = screenAt(screens, corner)) {
            const QSize size = fittedTo(*screen);
            // QRect's corners are inclusive: an 800 by 600 window at (100, 100) is tested at x 100
            // and 899, y 100 and 143.
            const QRect titleBar(corner, QSize(size.width(), std::min(size.height(), kWindowTitleBarHeight)));
            if (isOnScreens(titleBar, screens)) return QRect(corner, size);
        }
    }
    const platform::ScreenArea* screen = screenForCentring(screens, cursor);
    if (!screen) return QRect(QPoint(0, 0), stored);
    const QSize size = fittedTo(*screen);
    const QRect& area = screen->available;
    // Halves are computed as doubles and rounded once: height 601 in an area of 1040 from y 0
    // gives 219.5, so 220.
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
