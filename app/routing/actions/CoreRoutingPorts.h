/*
 * Adapters that let routing code reach the core through abstract ports, without depending on the
 * concrete controllers. Each holds only a reference to its controller and no state of its own.
 */
#pragma once

#include "RoutingPorts.h"

namespace core {
// Forward declarations are enough here, since the adapters only store references.
class ConnectionController;
class CoreController;
} // namespace core

namespace routing {

// The routing ports over the application's core controller and connection state holder.
class CoreGeoDomains final : public GeoDomainPort {
public:
    explicit CoreGeoDomains(core::CoreController& controller) : m_controller(controller) {}
    QCoro::Task<> addGeoDomain(QString domainSetName, x::common::geo::Domain domain) override;
    QCoro::Task<> removeGeoDomain(QString domainSetName, x::common::geo::Domain domain) override;

private:
    // Not owned; the controller has to outlive this object and its unfinished tasks.
    core::CoreController& m_controller;
};

class ConnectionRouteModeNotices final : public RouteModeNotices {
public:
    explicit ConnectionRouteModeNotices(core::ConnectionController& connection) : m_connection(connection) {}
    void customRouteModeUpdated(core::CustomRouteMode routeMode) override;
    void customRouteModeDeleted(core::CustomRouteMode routeMode) override;

private:
    core::ConnectionController& m_connection;
};

} // namespace routing
