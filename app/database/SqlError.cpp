/*
 * Turns SQLite result codes into thrown AppErrors and sorts caught errors by code, so that callers
 * can react to duplicates and locks.
 */
#include "SqlError.h"

#include <sqlite3.h>

namespace db {

void throwSqliteError(sqlite3* connection, int resultCode) {
    // Without a connection there is no stored message, so the generic text for the code is used.
    if (!connection) {
        throw engine::AppError(QString::fromUtf8(sqlite3_errstr(resultCode)), resultCode);
    }
    // Must run before another call on the connection replaces its last error. With resultCode 19
    // and extended code 2067, both low bytes are 19, so 2067 is kept and isDuplicateKey() can
    // recognise it.
    const int extended = sqlite3_extended_errcode(connection);
    // sqlite3_errcode can lag behind rc for some API misuse errors; trust rc's primary code.
    const int code = (extended & 0xff) == (resultCode & 0xff) ? extended : resultCode;
    throw engine::AppError(QString::fromUtf8(sqlite3_errmsg(connection)), code);
}

bool isDuplicateKey(const engine::AppError& error) {
    const auto code = error.code();
    return code && (*code == kConstraintUnique || *code == kConstraintPrimaryKey);
}

bool isBusyOrLocked(const engine::AppError& error) {
    if (const auto code = error.code()) {
        // The low byte holds the primary code, so extended variants match too: 517 & 0xff is 5.
        const int primary = *code & 0xff;
        if (primary == kSqliteBusy || primary == kSqliteLocked) return true;
    }
    return error.text().contains(QLatin1String("database is locked")) ||
           error.text().contains(QLatin1String("SQLITE_BUSY"));
}

} // namespace db
