#include "GeoPaths.h"

#include <QDir>

namespace core {

namespace {
QString inSupport(const QString& supportDirectory, const QString& name) {
    return QDir(supportDirectory).absoluteFilePath(name);
}
} // namespace

QString geositeFilePath(const QString& supportDirectory) {
    return inSupport(supportDirectory, QStringLiteral("geosite.dat"));
}

QString geoIpFilePath(const QString& supportDirectory) {
    return inSupport(supportDirectory, QStringLiteral("geoip.dat"));
}

QString geositeSimplifiedPath(const QString& supportDirectory) {
    return inSupport(supportDirectory, QStringLiteral("geosite_simplified.dat"));
}

QString geoIpSimplifiedPath(const QString& supportDirectory) {
    return inSupport(supportDirectory, QStringLiteral("geoip_simplified.dat"));
}

QString wintunBinDirectory(const QString& supportDirectory) {
    return inSupport(supportDirectory, QStringLiteral("wintun/bin"));
}

} // namespace core
