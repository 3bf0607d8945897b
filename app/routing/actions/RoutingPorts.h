#pragma once

#include "CustomRouteMode.h"

#include "x/common/geo/geo.pb.h"

#include <QCoroTask>
#include <QString>

namespace routing {

// The running core's side of the set entries: single domains go to it at once, everything else
// reaches it through the core controller's watch of the set tables.
class GeoDomainPort {
public:
    virtual ~GeoDomainPort() = default;
    // Each waits while the core is connecting and sends only to a connected core; its failure
    // is the controller's to report.
    virtual QCoro::Task<> addGeoDomain(QString domainSetName, x::common::geo::Domain domain) = 0;
    virtual QCoro::Task<> removeGeoDomain(QString domainSetName, x::common::geo::Domain domain) = 0;
};

// Where a saved or deleted custom route mode is announced, so the active one is re-applied.
class RouteModeNotices {
public:
    virtual ~RouteModeNotices() = default;
    virtual void customRouteModeUpdated(core::CustomRouteMode routeMode) = 0;
    virtual void customRouteModeDeleted(core::CustomRouteMode routeMode) = 0;
};

} // namespace routing
