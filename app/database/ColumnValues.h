#pragma once

#include "SqlValue.h"

#include <QVarLengthArray>

namespace db {

// Column index used for SQLite's implicit row id.
inline constexpr int kRowidColumn = -1;

// A value to bind under a column of a table, by the column's index in the table.
struct BoundColumn {
    int column;
    SqlValue value;
};

// The values of one write, in column order. Small enough to live on the stack.
using ColumnValues = QVarLengthArray<BoundColumn, 16>;

} // namespace db
