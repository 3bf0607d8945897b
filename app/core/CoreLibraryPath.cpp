#include "CoreLibraryPath.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace core {

QString coreLibraryPathIn(const QString& programDirectory) {
    const QStringList parts{QStringLiteral("data"),     QString::fromLatin1(kAssetFolderName),
                            QStringLiteral("packages"), QStringLiteral("yx_windows"),
                            QStringLiteral("assets"),   QString::fromLatin1(kCoreLibraryFileName)};
    return QDir::cleanPath(programDirectory + QLatin1Char('/') + parts.join(QLatin1Char('/')));
}

QString apiLibraryPath() {
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    const QString resolved = executable.canonicalFilePath();
    const QString folder = QFileInfo(resolved.isEmpty() ? executable.filePath() : resolved).path();
    const QString path = coreLibraryPathIn(folder);
    engine::logDebug(QStringLiteral("pathToLib: ") + path);
    return path;
}

} // namespace core
