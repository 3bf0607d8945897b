#include "AppDirectories.h"

#include <QDir>

namespace db {

QString databaseFilePath(const QString& supportDirectory) {
    return QDir::toNativeSeparators(QDir(supportDirectory).filePath(QStringLiteral("x_database.sqlite")));
}

} // namespace db
