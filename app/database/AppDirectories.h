#pragma once

#include <QString>

namespace db {

// The application support directory, created when missing. Throws "Unable to get application
// support directory" when the platform gives none.
QString appSupportDirectory();
// The application cache directory, created when missing. Throws "Unable to get application
// cache directory" when the platform gives none.
QString appCacheDirectory();
// The database file in the support directory; the same text that the open uses.
QString databaseFilePath(const QString& supportDirectory);

} // namespace db
