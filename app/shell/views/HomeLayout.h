#pragma once

#include <QString>

#include <optional>

namespace shell {

// The shell's arrangement by the window's width in logical pixels.
enum class HomeLayout { wide, middle, narrow };

HomeLayout homeLayoutForWidth(int width);

// The five top-level destinations, in branch order; each carries its path prefix.
enum class NaviDestination { outbound, log, route, server, settings };

inline constexpr int kBranchCount = 5;

QString pathPrefixOf(NaviDestination destination);
// "NaviDestination." followed by the value name.
QString toString(NaviDestination destination);
// The first destination whose prefix the location starts with; none for an unknown location.
std::optional<NaviDestination> naviDestinationOf(const QString& location);

// One navigation entry: its path, label pair and icon asset names.
struct HomeDestination {
    QString path;
    QString labelZh;
    QString labelEn;
    QString icon;
    QString selectedIcon;
};

const HomeDestination& homeDestination(int index);

} // namespace shell
