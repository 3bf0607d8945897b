#pragma once

#include "AppLocalizations.h"

#include <QString>

namespace routing {

enum class SimpleRoutePageSegment { proxy, direct };
enum class AdvancedRoutePageSegment { mode, set, selector, dns };
enum class RouteCategory { domain, app, ip };

QString segmentLabel(SimpleRoutePageSegment side, const settings::AppLocalizations& texts);
QString segmentLabel(AdvancedRoutePageSegment tab, const settings::AppLocalizations& texts);
QString categoryLabel(RouteCategory category, const settings::AppLocalizations& texts);

// The built-in sets that the simple face edits for a side.
struct SimpleSideSets {
    QString domainAndIpSet;  // the small domain set and the small IP set share the name
    QString appSet;
};
SimpleSideSets simpleSideSets(SimpleRoutePageSegment side);

} // namespace routing
