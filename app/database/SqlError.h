#pragma once

#include "AppError.h"

struct sqlite3;

namespace db {

// SQLite's extended result codes that callers tell apart.
inline constexpr int kSqliteBusy = 5;
inline constexpr int kSqliteLocked = 6;
inline constexpr int kSqliteCorrupt = 11;
inline constexpr int kSqliteNotADatabase = 26;
inline constexpr int kConstraintPrimaryKey = 1555;
inline constexpr int kConstraintUnique = 2067;

// Throws the connection's last error: sqlite3_errmsg as the text, the extended code as code().
[[noreturn]] void throwSqliteError(sqlite3* connection, int resultCode);

// A unique or primary-key violation: what callers show as "same name" or "same link".
bool isDuplicateKey(const engine::AppError& error);

// Another connection holds a lock (SQLITE_BUSY or SQLITE_LOCKED). Falls back to the message
// text for errors that carry no code.
bool isBusyOrLocked(const engine::AppError& error);

} // namespace db
