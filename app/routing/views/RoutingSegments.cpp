/*
 * Supplies the words and set names behind the routing page's switches: a label in the current
 * language for each segment and category, and the pair of built-in sets that a side of the simple
 * face edits.
 */
#include "RoutingSegments.h"

#include "BuiltInNames.h"

namespace routing {

// The switch has no default, so compilers can warn when a new enumerator lacks a label. The empty
// string after it is reached only by a value outside the enum, and the other label functions work
// the same way.
QString segmentLabel(SimpleRoutePageSegment side, const settings::AppLocalizations& texts) {
    switch (side) {
    case SimpleRoutePageSegment::proxy: return texts.text(QStringLiteral("代理"), QStringLiteral("Proxy"));
    case SimpleRoutePageSegment::direct: return texts.text(QStringLiteral("直连"), QStringLiteral("Direct"));
    }
    return {};
}

QString segmentLabel(AdvancedRoutePageSegment tab, const settings::AppLocalizations& texts) {
    switch (tab) {
    case AdvancedRoutePageSegment::mode: return texts.text(QStringLiteral("模式"), QStringLiteral("Mode"));
    case AdvancedRoutePageSegment::set: return texts.text(QStringLiteral("集合"), QStringLiteral("Set"));
    case AdvancedRoutePageSegment::selector: return texts.text(QStringLiteral("选择器"), QStringLiteral("Selector"));
    case AdvancedRoutePageSegment::dns: return QStringLiteral("DNS");
    }
    return {};
}

QString categoryLabel(RouteCategory category, const settings::AppLocalizations& texts) {
    switch (category) {
    case RouteCategory::domain: return texts.text(QStringLiteral("域名"), QStringLiteral("Domain"));
    case RouteCategory::app: return texts.text(QStringLiteral("应用"), QStringLiteral("App"));
    case RouteCategory::ip: return QStringLiteral("IP");
    }
    return {};
}

// Any value other than direct gets the proxy sets.
SimpleSideSets simpleSideSets(SimpleRoutePageSegment side) {
    using namespace core::names;
    if (side == SimpleRoutePageSegment::direct) {
        return {QString::fromUtf8(kCustomDirectSet), QString::fromUtf8(kDirectAppSet)};
    }
    return {QString::fromUtf8(kCustomProxySet), QString::fromUtf8(kProxyAppSet)};
}

} // namespace routing
