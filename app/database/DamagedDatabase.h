#pragma once

#include "DatabaseEnvironment.h"

#include <QString>

namespace engine {
class AppError;
}

namespace db {

class Connection;

// The file's bytes are not a sound database (SQLITE_CORRUPT, SQLITE_NOTADB): damaged on disk,
// cut short or overwritten. Nothing the program does will mend it, so the user is told.
bool isDamagedFile(const engine::AppError& error);

// Throws, as a damaged-file error, when SQLite's structural check of every page finds a fault.
// Reads only: it runs before anything may be written to the file.
void checkIntact(Connection& connection);

// What the user is told: the profile's database is damaged, and where it is.
QString damagedDatabaseText(UiLanguage language, const QString& path);

} // namespace db
