#include "StaticGeo.h"

#include "AppError.h"
#include "GeoPaths.h"
#include "Log.h"
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace core {

namespace {
void copyAsset(const QString& asset, const QString& dest) {
    QFile source(asset);
    if (!source.open(QIODevice::ReadOnly)) {
        throw engine::AppError(QStringLiteral("cannot read %1: %2").arg(asset, source.errorString()));
    }
    // QSaveFile would write through a link to wherever it points.
    engine::refuseSymbolicLink(dest);
    QSaveFile target(dest);
    if (!target.open(QIODevice::WriteOnly)) {
        throw engine::AppError(QStringLiteral("cannot write %1: %2").arg(dest, target.errorString()));
    }
    engine::makeOpenFilePrivate(target);
    const QByteArray bytes = source.readAll();
    if (target.write(bytes) != bytes.size() || !target.commit()) {
        throw engine::AppError(QStringLiteral("cannot write %1: %2").arg(dest, target.errorString()));
    }
}
} // namespace

QCoro::Task<> writeStaticGeo(QString assetRoot, QString supportDirectory) {
    engine::logDebug(QStringLiteral("writeStaticGeo"));
    const QDir assets(assetRoot);
    copyAsset(assets.filePath(QStringLiteral("assets/geo/simplified_geosite.dat")), geositeSimplifiedPath(supportDirectory));
    copyAsset(assets.filePath(QStringLiteral("assets/geo/simplified_geoip.dat")), geoIpSimplifiedPath(supportDirectory));
    co_return;
}

} // namespace core
