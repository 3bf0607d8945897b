#include "HomeLayout.h"

#include <array>

namespace shell {

HomeLayout homeLayoutForWidth(int width) {
    if (width >= 1600) return HomeLayout::wide;
    if (width >= 600) return HomeLayout::middle;
    return HomeLayout::narrow;
}

QString pathPrefixOf(NaviDestination destination) {
    switch (destination) {
    case NaviDestination::outbound: return QStringLiteral("/node");
    case NaviDestination::log: return QStringLiteral("/log");
    case NaviDestination::route: return QStringLiteral("/route");
    case NaviDestination::server: return QStringLiteral("/server");
    case NaviDestination::settings: return QStringLiteral("/setting");
    }
    return {};
}

QString toString(NaviDestination destination) {
    static const std::array<const char*, kBranchCount> names{"outbound", "log", "route", "server", "settings"};
    return QStringLiteral("NaviDestination.") + QLatin1String(names[static_cast<int>(destination)]);
}

std::optional<NaviDestination> naviDestinationOf(const QString& location) {
    for (int i = 0; i < kBranchCount; ++i) {
        const auto destination = static_cast<NaviDestination>(i);
        if (location.startsWith(pathPrefixOf(destination))) return destination;
    }
    return std::nullopt;
}

const HomeDestination& homeDestination(int index) {
    static const std::array<HomeDestination, kBranchCount> destinations{{
        {"/node", "节点", "Node", "node_outline", "node_fill"},
        {"/log", "日志", "Log", "log_outline", "log_fill"},
        {"/route", "路由", "Routing", "route_outline", "route_fill"},
        {"/server", "服务器", "Server", "server_outline", "server_fill"},
        {"/setting", "设置", "Settings", "settings_outline", "settings_fill"},
    }};
    return destinations.at(static_cast<std::size_t>(index));
}

} // namespace shell
