#pragma once

#include "x/api/api.pb.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace servers {

// The core's GeoIP lookup (XApiClient::lookupGeoIp in the program).
using GeoIpLookup = std::function<QCoro::Task<x::api::GeoIPResponse>(x::api::GeoIPRequest)>;

// A name's first address as text, or the name itself when it resolves to none.
using NameResolver = std::function<QCoro::Task<QString>(QString name)>;

// The system's resolver.
NameResolver systemResolver();

// The country code of a server address: a domain is resolved first, then the core's GeoIP data
// is asked. Never fails: any failure is logged at debug level and gives none.
QCoro::Task<std::optional<QString>> getCountryCode(QString address, GeoIpLookup lookupGeoIp, NameResolver resolve);

} // namespace servers
