/*
 * Forwards the routing code's port calls to the core: domain changes are awaited on the
 * controller, route mode changes are wrapped as events for the connection. Nothing is caught here,
 * so a controller's exception reaches the awaiting caller.
 */
#include "CoreRoutingPorts.h"

#include "ConnectionController.h"
#include "CoreController.h"

#include <utility>

namespace routing {

// Taken by value, so the coroutine owns both while suspended.
QCoro::Task<> CoreGeoDomains::addGeoDomain(QString domainSetName, x::common::geo::Domain domain) {
    co_await m_controller.addGeoDomain(std::move(domainSetName), std::move(domain));
}

QCoro::Task<> CoreGeoDomains::removeGeoDomain(QString domainSetName, x::common::geo::Domain domain) {
    co_await m_controller.removeGeoDomain(std::move(domainSetName), std::move(domain));
}

void ConnectionRouteModeNotices::customRouteModeUpdated(core::CustomRouteMode routeMode) {
    m_connection.add(core::CustomRouteModeUpdated{std::move(routeMode)});
}

void ConnectionRouteModeNotices::customRouteModeDeleted(core::CustomRouteMode routeMode) {
    m_connection.add(core::CustomRouteModeDeleted{std::move(routeMode)});
}

} // namespace routing
