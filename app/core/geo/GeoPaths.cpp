/*
 * Maps the support directory to the paths of the core's data files; the geo names come from
 * geoFilePathsIn, which keeps them defined in one place.
 */
#include "GeoPaths.h"

#include "GeoFilePaths.h"

#include <QDir>

namespace core {

QString geositeFilePath(const QString& supportDirectory) { return geoFilePathsIn(supportDirectory).geosite; }

QString geoIpFilePath(const QString& supportDirectory) { return geoFilePathsIn(supportDirectory).geoip; }

QString geositeSimplifiedPath(const QString& supportDirectory) {
    return geoFilePathsIn(supportDirectory).geositeSimplified;
}

QString geoIpSimplifiedPath(const QString& supportDirectory) { return geoFilePathsIn(supportDirectory).geoipSimplified; }

QString wintunBinDirectory(const QString& supportDirectory) {
    // Joins text without touching the disk: "/data" gives "/data/wintun/bin", whether or not it
    // exists.
    return QDir(supportDirectory).filePath(QStringLiteral("wintun/bin"));
}

} // namespace core
