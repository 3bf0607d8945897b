/*
 * Joins four fixed file names to the given directory as text; nothing here checks that the files
 * exist or creates the directory.
 */
#include "GeoFilePaths.h"

#include <QDir>

namespace core {

GeoFilePaths geoFilePathsIn(const QString& supportDirectory) {
    const QDir folder(supportDirectory);
    return GeoFilePaths{folder.filePath(QStringLiteral("geosite.dat")),
                        folder.filePath(QStringLiteral("geoip.dat")),
                        folder.filePath(QStringLiteral("geosite_simplified.dat")),
                        folder.filePath(QStringLiteral("geoip_simplified.dat"))};
}

} // namespace core
