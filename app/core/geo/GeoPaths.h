#pragma once

#include <QString>

namespace core {

// Where the core's data files live inside the application support directory.
QString geositeFilePath(const QString& supportDirectory);
QString geoIpFilePath(const QString& supportDirectory);
QString geositeSimplifiedPath(const QString& supportDirectory);
QString geoIpSimplifiedPath(const QString& supportDirectory);
// The folder that holds one wintun.dll per architecture, as the core's TUN device expects.
QString wintunBinDirectory(const QString& supportDirectory);

} // namespace core
