#include "RouteTable.h"

#include "HomeLayout.h"
#include "SettingItem.h"

#include <cmath>

namespace shell {

RouteTableKind routeTableForWidth(double width) {
    if (std::isnan(width) || width >= 600) return RouteTableKind::wide;
    return RouteTableKind::narrow;
}

namespace {
const QString kSettings = QStringLiteral("/setting");

bool coversWindow(RouteTableKind kind, const QString& location) {
    return kind == RouteTableKind::narrow && location.size() > kSettings.size() + 1 &&
           location.startsWith(kSettings + QLatin1Char('/'));
}
} // namespace

std::optional<QString> RouteTable::redirect(const QString& location) const {
    if (location == QLatin1String("/")) return QStringLiteral("/node");
    if (m_kind != RouteTableKind::wide) return std::nullopt;
    // The wide settings page shows an entry; a name that is none lands where "/setting" does.
    const QString account = settingLocationOf(SettingItem::account);
    if (location == kSettings) return account;
    if (location.startsWith(kSettings + QLatin1Char('/'))) {
        const QString name = location.mid(kSettings.size() + 1).section(QLatin1Char('/'), 0, 0);
        if (!settingItemByName(name)) return account;
    }
    return std::nullopt;
}

std::optional<RouteMatch> RouteTable::match(const QString& location) const {
    QString current = location;
    for (int redirects = 0; auto next = redirect(current); ++redirects) {
        if (redirects >= kRedirectLimit) return std::nullopt;
        current = *next;
    }
    const auto destination = naviDestinationOf(current);
    if (!destination) return std::nullopt;
    const QString prefix = pathPrefixOf(*destination);
    // "/nodes" is no location of "/node": the prefix must end at a path boundary.
    if (current.size() > prefix.size() && current.at(prefix.size()) != QLatin1Char('/')) return std::nullopt;
    return RouteMatch{static_cast<int>(*destination), current, coversWindow(m_kind, current)};
}

QList<RouteMatch> RouteTable::pagesOf(const QString& location) const {
    const auto top = match(location);
    if (!top) return {};
    if (!top->coversWindow) return {*top};
    QList<RouteMatch> pages{RouteMatch{top->branch, kSettings, false}};
    // "/setting/advanced/system-proxy" covers with "advanced", then "system-proxy" over it.
    qsizetype end = kSettings.size();
    while (end < top->location.size()) {
        end = top->location.indexOf(QLatin1Char('/'), end + 1);
        if (end < 0) end = top->location.size();
        pages.append(RouteMatch{top->branch, top->location.left(end), true});
    }
    return pages;
}

} // namespace shell
