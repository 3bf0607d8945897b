#pragma once

#include "ColumnValues.h"
#include "Condition.h"
#include "Connection.h"
#include "TableDefinition.h"

#include <functional>
#include <optional>

namespace db {

enum class InsertMode { Plain, OrIgnore, OrReplace };

struct SelectOptions {
    bool distinct = false;
    QString orderByDescending{};  // a column name of the table, or empty
    std::optional<std::int64_t> limit{};
};

// The statements behind the typed table operations, over a table's spec and bound values.
// Each reports what it changed to the connection, which tells the live queries after commit.
namespace writer {

// Throws RowValidationError when a value is NULL for a NOT NULL column or, for an insert, a
// required column is missing. Converted columns (messages, enumerations) are left to SQLite.
void validate(const TableSpec& spec, const ColumnValues& values, bool forInsert,
              const std::function<QString()>& itemText);

// An INSERT of the values, with client defaults for the columns left out. With returning, the
// statement hands back the new row's columns (no row when OR IGNORE skipped it).
CachedStatement insert(Connection& connection, const TableSpec& spec, ColumnValues& values, InsertMode mode,
                       bool returning);
// INSERT ... ON CONFLICT (primary key) DO UPDATE SET the update values.
void upsert(Connection& connection, const TableSpec& spec, ColumnValues& values, const ColumnValues& update);
CachedStatement update(Connection& connection, const TableSpec& spec, const ColumnValues& values,
                       const Condition& where, bool returning);
int remove(Connection& connection, const TableSpec& spec, const Condition& where);
CachedStatement select(Connection& connection, const TableSpec& spec, const Condition& where,
                       const SelectOptions& options = {});
Condition primaryKeyOf(const TableSpec& spec, const ColumnValues& values);

// Notes the change once a statement that changed rows has run.
void noteChange(Connection& connection, const TableSpec& spec, UpdateKind kind);

} // namespace writer
} // namespace db
