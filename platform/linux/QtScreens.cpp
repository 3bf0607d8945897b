#include "linux/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace platform::linux {

QList<ScreenArea> QtScreens::screens() const {
    QList<ScreenArea> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        out.push_back(ScreenArea{screen->availableGeometry(), screen == primary});
    return out;
}

std::optional<QPoint> QtScreens::cursorPosition() const {
    // Wayland does not tell clients where the pointer is; Qt then answers a point that lies
    // on no screen, which the caller treats as "unknown".
    return QCursor::pos();
}

} // namespace platform::linux
