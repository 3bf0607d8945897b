#pragma once

#include <QString>

namespace db {

// The database file in the support directory; the same text that the open uses.
QString databaseFilePath(const QString& supportDirectory);

} // namespace db
