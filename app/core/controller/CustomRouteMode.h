#pragma once

#include "x/router.pb.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace db {
class Connection;
}

namespace core {

// A row of custom_route_modes: a route mode the user made.
struct CustomRouteMode {
    std::int64_t id = 0;
    QString name;
    x::RouterConfig routerConfig;
    x::DnsRules dnsRules;

    bool operator==(const CustomRouteMode& other) const;
};

// The row with that name, or none; several rows with one name are an error.
std::optional<CustomRouteMode> customRouteModeNamed(db::Connection& connection, const QString& name);

} // namespace core
