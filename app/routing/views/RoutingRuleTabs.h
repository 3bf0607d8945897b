#pragma once

#include "RoutingEditorPlace.h"

#include "AppLocalizations.h"

namespace db {
class AppDatabase;
}
namespace ui {
class Page;
}

namespace routing {

class DnsServerActions;
class RouteModeActions;

// What the Mode and DNS tabs of the routing page need.
struct RoutingTabServices {
    db::AppDatabase& database;
    RouteModeActions& routeModes;
    DnsServerActions& dnsServers;
    RoutingEditorPlace place;
};

// The tabs re-text themselves through ui::Page::retranslate.
ui::Page* makeRouteModesTab(const RoutingTabServices& services, const settings::AppLocalizations& texts,
                            QWidget* parent);
ui::Page* makeDnsServersTab(const RoutingTabServices& services, const settings::AppLocalizations& texts,
                            QWidget* parent);

} // namespace routing
