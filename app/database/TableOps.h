#pragma once

#include "Connection.h"
#include "TableWriter.h"
#include "Tables.h"

#include <QList>

#include <optional>
#include <type_traits>

namespace db {

// Typed writes and reads of one table through its companions and rows. They run on the
// database worker, inside AppDatabase::run, and report their changes to the live queries.

template <typename Table>
std::int64_t insertInto(Connection& c, const typename Table::Companion& item, InsertMode mode = InsertMode::Plain) {
    ColumnValues values;
    Table::companionValues(item, values);
    writer::validate(Table::tableSpec(), values, true, [&] { return item.toString(); });
    auto statement = writer::insert(c, Table::tableSpec(), values, mode, false);
    statement->run();
    if (c.changes() == 0) return 0;
    writer::noteChange(c, Table::tableSpec(), mode == InsertMode::OrReplace ? UpdateKind::Any : UpdateKind::Insert);
    return c.lastInsertRowid();
}

// The inserted row as the database stored it; none when OR IGNORE skipped it.
template <typename Table>
std::optional<typename Table::Row> insertReturning(Connection& c, const typename Table::Companion& item,
                                                   InsertMode mode = InsertMode::Plain) {
    ColumnValues values;
    Table::companionValues(item, values);
    writer::validate(Table::tableSpec(), values, true, [&] { return item.toString(); });
    auto statement = writer::insert(c, Table::tableSpec(), values, mode, true);
    std::optional<typename Table::Row> row;
    if (statement->step()) row = Table::readRow(*statement);
    statement->run();
    if (row) writer::noteChange(c, Table::tableSpec(), mode == InsertMode::OrReplace ? UpdateKind::Any : UpdateKind::Insert);
    return row;
}

// A whole row object: every column it holds, nulls left out so they take their defaults.
template <typename Table>
std::int64_t insertRow(Connection& c, const typename Table::Row& row, InsertMode mode = InsertMode::Plain) {
    ColumnValues values;
    rowValues(row, true, values);
    writer::validate(Table::tableSpec(), values, true, [&] { return describeRow(row); });
    auto statement = writer::insert(c, Table::tableSpec(), values, mode, false);
    statement->run();
    if (c.changes() == 0) return 0;
    writer::noteChange(c, Table::tableSpec(), mode == InsertMode::OrReplace ? UpdateKind::Any : UpdateKind::Insert);
    return c.lastInsertRowid();
}

// A row object, handing back the row as stored (with its new id).
template <typename Table>
std::optional<typename Table::Row> insertRowReturning(Connection& c, const typename Table::Row& row) {
    ColumnValues values;
    rowValues(row, true, values);
    writer::validate(Table::tableSpec(), values, true, [&] { return describeRow(row); });
    auto statement = writer::insert(c, Table::tableSpec(), values, InsertMode::Plain, true);
    std::optional<typename Table::Row> stored;
    if (statement->step()) stored = Table::readRow(*statement);
    statement->run();
    if (stored) writer::noteChange(c, Table::tableSpec(), UpdateKind::Insert);
    return stored;
}

// Inserts item, or on a primary-key conflict sets the present fields of onConflict.
template <typename Table>
void insertOnConflictUpdate(Connection& c, const typename Table::Companion& item,
                            const typename Table::Companion& onConflict) {
    ColumnValues values;
    Table::companionValues(item, values);
    writer::validate(Table::tableSpec(), values, true, [&] { return item.toString(); });
    ColumnValues update;
    Table::companionValues(onConflict, update);
    if (&onConflict != &item)
        writer::validate(Table::tableSpec(), update, false, [&] { return onConflict.toString(); });
    writer::upsert(c, Table::tableSpec(), values, update);
}

// Sets the present fields on the matching rows (every row without a condition). With no
// present field nothing runs and 0 is returned.
template <typename Table>
int updateWhere(Connection& c, const typename Table::Companion& item, const Condition& where) {
    ColumnValues values;
    Table::companionValues(item, values);
    writer::validate(Table::tableSpec(), values, false, [&] { return item.toString(); });
    if (values.isEmpty()) return 0;
    auto statement = writer::update(c, Table::tableSpec(), values, where, false);
    statement->run();
    const int changed = c.changes();
    if (changed > 0) writer::noteChange(c, Table::tableSpec(), UpdateKind::Update);
    return changed;
}

// The same, handing back the changed rows.
template <typename Table>
QList<typename Table::Row> updateReturning(Connection& c, const typename Table::Companion& item,
                                           const Condition& where) {
    ColumnValues values;
    Table::companionValues(item, values);
    writer::validate(Table::tableSpec(), values, false, [&] { return item.toString(); });
    QList<typename Table::Row> rows;
    if (values.isEmpty()) return rows;
    auto statement = writer::update(c, Table::tableSpec(), values, where, true);
    while (statement->step()) rows.push_back(Table::readRow(*statement));
    if (!rows.isEmpty()) writer::noteChange(c, Table::tableSpec(), UpdateKind::Update);
    return rows;
}

// Writes every column of a uniform row onto the stored row with the same primary key; a null
// field clears its column.
template <typename Table>
int replaceRow(Connection& c, const typename Table::Row& row) {
    ColumnValues values;
    rowValues(row, false, values);
    writer::validate(Table::tableSpec(), values, true, [&] { return describeRow(row); });
    auto statement = writer::update(c, Table::tableSpec(), values, writer::primaryKeyOf(Table::tableSpec(), values), false);
    statement->run();
    const int changed = c.changes();
    if (changed > 0) writer::noteChange(c, Table::tableSpec(), UpdateKind::Update);
    return changed;
}

template <typename Table>
int deleteWhere(Connection& c, const Condition& where) {
    return writer::remove(c, Table::tableSpec(), where);
}

template <typename Table>
QList<typename Table::Row> selectWhere(Connection& c, const Condition& where = {}, const SelectOptions& options = {}) {
    auto statement = writer::select(c, Table::tableSpec(), where, options);
    // Nodes decode their configurations, what a large read costs, on several threads.
    if constexpr (std::is_same_v<Table, OutboundHandlersTable>) return readOutboundHandlers(*statement);
    QList<typename Table::Row> rows;
    while (statement->step()) rows.push_back(Table::readRow(*statement));
    return rows;
}

} // namespace db
