#include "AppDirectories.h"

#include "AppError.h"
#include "PrivateFiles.h"

#include <QDir>
#include <QStandardPaths>

namespace db {
namespace {

QString ensured(QStandardPaths::StandardLocation location, const char* failure) {
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty()) throw engine::AppError(QString::fromUtf8(failure));
    engine::makePrivateFolder(path);
    return path;
}

} // namespace

QString appSupportDirectory() {
    return ensured(QStandardPaths::AppDataLocation, "Unable to get application support directory");
}

QString appCacheDirectory() {
    return ensured(QStandardPaths::CacheLocation, "Unable to get application cache directory");
}

QString databaseFilePath(const QString& supportDirectory) {
    return QDir::toNativeSeparators(QDir(supportDirectory).filePath(QStringLiteral("x_database.sqlite")));
}

} // namespace db
