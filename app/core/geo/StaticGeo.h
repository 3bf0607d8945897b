#pragma once

#include <QCoroTask>
#include <QString>

namespace core {

// Writes the simplified geo files shipped with the application over the ones in the support
// directory. assetRoot is the folder that holds assets/geo/simplified_geosite.dat and
// assets/geo/simplified_geoip.dat.
QCoro::Task<> writeStaticGeo(QString assetRoot, QString supportDirectory);

} // namespace core
