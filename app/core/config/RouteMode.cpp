#include "RouteMode.h"

namespace core {

bool isKnownDefaultRouteMode(DefaultRouteMode mode) {
    switch (mode) {
    case DefaultRouteMode::black:
    case DefaultRouteMode::white:
    case DefaultRouteMode::proxyAll:
        return true;
    }
    return false;
}

QString routeModeText(const RouteMode& mode) {
    if (const auto* name = std::get_if<QString>(&mode)) return *name;
    const auto builtIn = std::get<DefaultRouteMode>(mode);
    switch (builtIn) {
    case DefaultRouteMode::black:
        return QStringLiteral("black");
    case DefaultRouteMode::white:
        return QStringLiteral("white");
    case DefaultRouteMode::proxyAll:
        return QStringLiteral("proxyAll");
    }
    return QString::number(static_cast<int>(builtIn));
}

} // namespace core
