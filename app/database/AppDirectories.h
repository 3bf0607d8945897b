#pragma once

#include <QString>

namespace db {

// The application support directory, made private (0700) and created when missing. Throws
// "Unable to get application support directory" when the platform gives none, and the folder's
// own error when it cannot be made.
QString appSupportDirectory();
// The application cache directory, made private (0700) and created when missing. Throws "Unable
// to get application cache directory" when the platform gives none, and the folder's own error
// when it cannot be made.
QString appCacheDirectory();
// The database file in the support directory; the same text that the open uses.
QString databaseFilePath(const QString& supportDirectory);

} // namespace db
