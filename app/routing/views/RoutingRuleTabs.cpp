/*
 * Makes the Mode and DNS tabs as children of the given parent and returns them as plain ui::Page
 * pointers, so callers need not include the header of either view.
 */
#include "RoutingRuleTabs.h"

#include "DnsServersView.h"
#include "RouteModesView.h"

#include "MakeChild.h"

namespace routing {

ui::Page* makeRouteModesTab(const RoutingTabServices& services, const settings::AppLocalizations& texts,
                            QWidget* parent) {
    return ui::makeChild<RouteModesView>(parent, services.database, services.routeModes, services.place, texts);
}

ui::Page* makeDnsServersTab(const RoutingTabServices& services, const settings::AppLocalizations& texts,
                            QWidget* parent) {
    return ui::makeChild<DnsServersView>(parent, services.dnsServers, services.place, texts);
}

} // namespace routing
