/*
 * Turns a table's spec, values tagged with column numbers and a condition into SQLite statements,
 * which come from the connection's cache. insert, update and select hand back a statement that is
 * bound but not yet run, while upsert and remove run theirs at once and note a change when rows
 * were affected. Column values travel as ? parameters, numbered from 1 in the order the marks
 * stand in the text, so each function has to bind in the order it wrote its SQL. validate and
 * primaryKeyOf use no connection and work on the spec and values alone.
 */
#include "TableWriter.h"

#include "RowValidationError.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace db::writer {
namespace {

// The column is kRowidColumn or an index into spec.columns; the index is not checked, so a wrong
// one reads out of bounds.
QString columnName(const TableSpec& spec, int column) {
    return column == kRowidColumn ? QStringLiteral("rowid") : spec.columns[static_cast<std::size_t>(column)].name;
}

// Names come in declaration order because readRow picks result columns by position, not by name.
QString columnList(const TableSpec& spec) {
    QStringList names;
    for (const auto& column : spec.columns) names << quoted(column.name);
    return names.join(QStringLiteral(", "));
}

// Insertion sort: the values come nearly in order, and it allocates nothing. Neighbours trade
// places member by member: a whole BoundColumn moved through a temporary is what GCC 12 at -O3
// takes for a read of uninitialised variant storage.
void sortByColumn(ColumnValues& values) {
    for (qsizetype i = 1; i < values.size(); ++i) {
        for (qsizetype j = i; j > 0 && values[j - 1].column > values[j].column; --j) {
            std::swap(values[j - 1].column, values[j].column);
            values[j - 1].value.swap(values[j].value);
        }
    }
}

// The columns the values give and those of them that are NULL, one bit each, so that checks over
// every column of a table need not search the values; the insert key's mask relies on as few.
struct GivenColumns {
    std::uint64_t given = 0;
    std::uint64_t nulls = 0;
    // With columns 0 and 2 given, given is 5, and has(2) computes 5 >> 2 & 1 = 1. The column must
    // be below 64, as a wider shift is undefined.
    bool has(std::size_t column) const { return (given >> column & 1) != 0; }
    // False for a column that was not given at all, so has() must be asked first.
    bool isNull(std::size_t column) const { return (nulls >> column & 1) != 0; }
};

GivenColumns givenColumns(const TableSpec& spec, const ColumnValues& values) {
    // Each column takes one bit of a 64-bit word, and a shift by 64 or more would be undefined.
    if (spec.columns.size() > 64) throw std::logic_error("a table of more than 64 columns");
    GivenColumns bits;
    for (const auto& value : values) {
        // A negative number is no index into spec.columns and no valid shift count, so it sets no
        // bit.
        if (value.column < 0) continue;
        const std::uint64_t bit = 1ull << value.column;
        bits.given |= bit;
        if (db::isNull(value.value)) bits.nulls |= bit;
    }
    return bits;
}

// The mask forgets the order of the values and counts a repeated column once. It checks no range
// itself: insert calls givenColumns first, which rejects tables that are too wide.
std::uint64_t columnMask(const ColumnValues& values) {
    std::uint64_t mask = 0;
    for (const auto& value : values)
        mask |= value.column == kRowidColumn ? (1ull << 63) : (1ull << value.column);
    return mask;
}

// index is advanced past the last value bound, so a following call carries on where this one
// stopped.
void bindValues(Statement& statement, const ColumnValues& values, int& index) {
    for (const auto& value : values) statement.bind(index++, value.value);
}

void bindCondition(Statement& statement, const Condition& where, int& index) {
    for (const auto& value : where.values()) statement.bind(index++, value);
}

} // namespace

// Gathers the failures of all columns into one error instead of stopping at the first. A NULL is
// refused for updates too, but a missing column counts only for an insert, since an update leaves
// unnamed columns as they are.
void validate(const TableSpec& spec, const ColumnValues& values, bool forInsert,
              const std::function<QString()>& itemText) {
    QStringList failures;
    const GivenColumns bits = givenColumns(spec, values);
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        const auto& column = spec.columns[i];
        if (column.isConverted()) continue;
        if (bits.has(i)) {
            if (bits.isNull(i) && !column.nullable) {
                failures << QStringLiteral("• ") + column.field +
                                QStringLiteral(": This column is not nullable and doesn't have a default value. "
                                               "Null fields thus can't be inserted.\n");
            }
        } else if (forInsert && column.isRequired()) {
            failures << QStringLiteral("• ") + column.field + QStringLiteral(": This value was required, but isn't present\n");
        }
    }
    if (failures.isEmpty()) return;
    // itemText is called only here, so describing the row costs nothing when validation passes.
    throw RowValidationError(QStringLiteral("Sorry, ") + itemText() +
                             QStringLiteral(" cannot be used for that because: \n") + failures.join(QString()));
}

// Changes the caller's values: client defaults are appended and the list is sorted. Each column
// may appear only once, because a repeat leaves the key unchanged while adding a value to bind.
CachedStatement insert(Connection& connection, const TableSpec& spec, ColumnValues& values, InsertMode mode,
                       bool returning) {
    const GivenColumns bits = givenColumns(spec, values);
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        const auto& column = spec.columns[i];
        if (column.clientDefault && !bits.has(i)) values.append(BoundColumn{static_cast<int>(i), *column.clientDefault});
    }
    // The key below ignores order, so values must always be bound in column order. Otherwise a
    // call giving columns 2, 0 would reuse the statement made for 0, 2 and store each value in the
    // other's column.
    sortByColumn(values);
    // Mode and returning change the SQL text, so they must change the key too. Columns 0 and 2
    // with OrIgnore and returning give 5 with bits 56 and 60 set.
    const std::uint64_t key = columnMask(values) ^ (static_cast<std::uint64_t>(mode) << 56) ^
                              (returning ? (1ull << 60) : 0);
    // The spec's address tells tables apart, since two tables can yield the same key. A hit skips
    // building the SQL text.
    auto found = connection.findKeyed(&spec, key);
    if (!found) {
        QString sql = mode == InsertMode::OrIgnore    ? QStringLiteral("INSERT OR IGNORE INTO ")
                      : mode == InsertMode::OrReplace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                                      : QStringLiteral("INSERT INTO ");
        sql += quoted(spec.sqlName);
        // SQLite does not accept empty parentheses for columns and values, so a row made only of
        // defaults needs its own form.
        if (values.isEmpty()) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList names;
            QStringList marks;
            for (const auto& value : values) {
                names << quoted(columnName(spec, value.column));
                marks << QStringLiteral("?");
            }
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                   marks.join(QStringLiteral(", ")) + u')';
        }
        if (returning) sql += QStringLiteral(" RETURNING ") + columnList(spec);
        found.emplace(connection.cacheKeyed(&spec, key, sql));
    }
    int index = 1;
    bindValues(**found, values, index);
    // *found is not a plain local variable, so without std::move the return would not move the
    // statement out.
    return std::move(*found);
}

// Fills in no client defaults, and needs at least one value and a primary key for its SQL to be
// valid.
void upsert(Connection& connection, const TableSpec& spec, ColumnValues& values, const ColumnValues& update) {
    // The cache here goes by SQL text, so sorting lets the same columns in another order share one
    // statement.
    sortByColumn(values);
    QStringList names;
    QStringList marks;
    for (const auto& value : values) {
        names << quoted(columnName(spec, value.column));
        marks << QStringLiteral("?");
    }
    // Only a clash on the primary key turns into an update; breaking another unique constraint
    // still fails.
    QStringList keys;
    for (int column : spec.primaryKey) keys << quoted(spec.columns[static_cast<std::size_t>(column)].name);
    QStringList sets;
    for (const auto& value : update) sets << quoted(columnName(spec, value.column)) + QStringLiteral(" = ?");
    QString sql = QStringLiteral("INSERT INTO ") + quoted(spec.sqlName) + QStringLiteral(" (") +
                  names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                  QStringLiteral(") ON CONFLICT (") + keys.join(QStringLiteral(", ")) + u')';
    sql += sets.isEmpty() ? QStringLiteral(" DO NOTHING")
                          : QStringLiteral(" DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    auto statement = connection.cached(sql);
    int index = 1;
    // The VALUES marks precede the SET marks: with three values and two updates, parameters 1 to 3
    // are the row and 4 and 5 the updates.
    bindValues(*statement, values, index);
    bindValues(*statement, update, index);
    statement->run();
    // The count does not tell an inserted row from an updated one, hence Any.
    if (connection.changes() > 0) noteChange(connection, spec, UpdateKind::Any);
}

// values must not be empty, as SQL has no UPDATE with an empty SET list. An empty condition
// updates every row.
CachedStatement update(Connection& connection, const TableSpec& spec, const ColumnValues& values,
                       const Condition& where, bool returning) {
    QStringList sets;
    for (const auto& value : values) sets << quoted(columnName(spec, value.column)) + QStringLiteral(" = ?");
    QString sql = QStringLiteral("UPDATE ") + quoted(spec.sqlName) + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", "));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql();
    if (returning) sql += QStringLiteral(" RETURNING ") + columnList(spec);
    auto statement = connection.cached(sql);
    int index = 1;
    bindValues(*statement, values, index);
    // WHERE follows SET in the text, so the condition's values take the parameters after the new
    // column values.
    bindCondition(*statement, where, index);
    return statement;
}

// An empty condition deletes every row of the table.
int remove(Connection& connection, const TableSpec& spec, const Condition& where) {
    QString sql = QStringLiteral("DELETE FROM ") + quoted(spec.sqlName);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql();
    auto statement = connection.cached(sql);
    int index = 1;
    bindCondition(*statement, where, index);
    statement->run();
    // Read right after the run, before another statement on this connection can replace the count.
    const int changed = connection.changes();
    if (changed > 0) noteChange(connection, spec, UpdateKind::Delete);
    return changed;
}

CachedStatement select(Connection& connection, const TableSpec& spec, const Condition& where,
                       const SelectOptions& options) {
    QString sql = options.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    sql += columnList(spec) + QStringLiteral(" FROM ") + quoted(spec.sqlName);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql();
    if (!options.orderByDescending.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + quoted(spec.column(options.orderByDescending).name) +
               QStringLiteral(" DESC");
    // The limit is bound rather than written out, so queries that differ only in their limit share
    // one cached statement. After a condition with two values it is parameter 3.
    if (options.limit) sql += QStringLiteral(" LIMIT ?");
    auto statement = connection.cached(sql);
    int index = 1;
    bindCondition(*statement, where, index);
    if (options.limit) statement->bindInt(index, *options.limit);
    return statement;
}

// Joins one equality per primary key column with AND. A key column absent from values is compared
// with a default-built SqlValue, and a spec without a primary key gives back the Condition as it
// was built.
Condition primaryKeyOf(const TableSpec& spec, const ColumnValues& values) {
    Condition where;
    for (int column : spec.primaryKey) {
        const auto entry = std::find_if(values.begin(), values.end(),
                                        [&](const BoundColumn& v) { return v.column == column; });
        const SqlValue key = entry == values.end() ? SqlValue{} : entry->value;
        where = where && Condition::equals(spec.columns[static_cast<std::size_t>(column)].name, key);
    }
    return where;
}

// Callers of insert and update must call this themselves after running the statement, as neither
// function does.
void noteChange(Connection& connection, const TableSpec& spec, UpdateKind kind) {
    connection.noteChange(spec.sqlName, kind);
}

} // namespace db::writer
