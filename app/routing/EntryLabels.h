#pragma once

#include "x/common/geo/geo.pb.h"
#include "x/router.pb.h"

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace routing {

// The labels of the match types; any value outside the enumeration reads "Unknown".
QString domainTypeLabel(x::common::geo::Domain::Type type, const settings::AppLocalizations& texts);
QString appIdTypeLabel(x::AppId::Type type, const settings::AppLocalizations& texts);

} // namespace routing
