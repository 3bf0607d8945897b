#pragma once

#include "x/api/api.pb.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace servers {

// The core's GeoIP lookup (XApiClient::lookupGeoIp in the program).
using GeoIpLookup = std::function<QCoro::Task<x::api::GeoIPResponse>(x::api::GeoIPRequest)>;

// The country code of a server address: a domain is resolved by the system first, then the
// core's GeoIP data is asked. Never fails: any failure is logged at debug level and gives none.
QCoro::Task<std::optional<QString>> getCountryCode(QString address, GeoIpLookup lookupGeoIp);

} // namespace servers
