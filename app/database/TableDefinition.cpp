/*
 * Describes tables as data and generates their CREATE TABLE and CREATE INDEX text. Builder
 * functions make ColumnSpecs, a TableSpec groups them, and its keys and indexes refer to columns
 * by position in that list. Reordering columns therefore means updating those positions as well.
 * Each column renders itself through definition(), and the table adds the keys that span columns.
 */
#include "TableDefinition.h"

#include "AppError.h"

#include <QStringList>

namespace db {

// Several kinds share a storage type: messages are stored as blobs, booleans and enumerations as
// integers.
SqlType ColumnSpec::sqlType() const {
    switch (kind) {
    case ValueKind::Real: return SqlType::Real;
    case ValueKind::Text: return SqlType::Text;
    case ValueKind::Bytes:
    case ValueKind::Message: return SqlType::Blob;
    case ValueKind::Integer:
    case ValueKind::Boolean:
    case ValueKind::Enumeration: return SqlType::Integer;
    }
    return SqlType::Integer;
}

// A client default also lifts the requirement, though it never appears in the SQL.
bool ColumnSpec::isRequired() const {
    return !nullable && !sqlDefault && !clientDefault && !autoIncrement;
}

// The parts follow a fixed order: type, nullability, default, constraint. idColumn() gives "id"
// INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT.
QString ColumnSpec::definition() const {
    QString text = quoted(name) + u' ' + sqlTypeName(sqlType());
    text += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (sqlDefault) text += QStringLiteral(" DEFAULT ") + sqlLiteral(*sqlDefault);
    if (!constraint.isEmpty()) text += u' ' + constraint;
    return text;
}

// Column 0 is a valid result, so test for a negative value, not for zero.
int TableSpec::columnIndex(const QString& name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name) return static_cast<int>(i);
    return -1;
}

const ColumnSpec& TableSpec::column(const QString& name) const {
    const int index = columnIndex(name);
    if (index < 0) throw engine::AppError(QStringLiteral("No column %1 in %2").arg(name, sqlName));
    return columns[static_cast<std::size_t>(index)];
}

bool TableSpec::hasAutoIncrementKey() const {
    for (const auto& column : columns)
        if (column.autoIncrement) return true;
    return false;
}

// In SQLite a lone INTEGER primary key is itself the rowid, so no separate field is needed. A text
// key, a key of two columns or an empty key gives true; the size check comes first so that front()
// is not called on an empty key.
bool TableSpec::hasRowidField() const {
    return !(primaryKey.size() == 1 &&
             columns[static_cast<std::size_t>(primaryKey.front())].kind == ValueKind::Integer);
}

namespace {
// Positions are not range-checked, so each must be a valid index into columns.
QString quotedList(const TableSpec& table, const std::vector<int>& indexes) {
    QStringList names;
    for (int index : indexes) names << quoted(table.columns[static_cast<std::size_t>(index)].name);
    return names.join(QStringLiteral(", "));
}
} // namespace

QString TableSpec::createStatement() const {
    QStringList definitions;
    for (const auto& column : columns) definitions << column.definition();
    QString text = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(sqlName) + QStringLiteral(" (") +
                   definitions.join(QStringLiteral(", "));
    // With an auto-increment column the key is already in that column's definition, and repeating
    // it would make SQLite refuse the table. An empty key adds no clause.
    if (!hasAutoIncrementKey() && !primaryKey.empty())
        text += QStringLiteral(", PRIMARY KEY (") + quotedList(*this, primaryKey) + u')';
    for (const auto& unique : uniqueKeys) text += QStringLiteral(", UNIQUE (") + quotedList(*this, unique) + u')';
    return text + QStringLiteral(");");
}

std::vector<QString> TableSpec::indexStatements() const {
    std::vector<QString> statements;
    for (const auto& index : indexes) {
        // The index name joins table and columns with underscores: an index on logs over user_id
        // and time is called "logs_user_id_time". As IF NOT EXISTS goes by name, a changed column
        // list gets a new index and leaves the old one in place.
        QStringList parts{sqlName};
        for (int column : index) parts << columns[static_cast<std::size_t>(column)].name;
        statements.push_back(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + quoted(parts.join(u'_')) +
                             QStringLiteral(" ON ") + quoted(sqlName) + QStringLiteral(" (") +
                             quotedList(*this, index) + QStringLiteral(");"));
    }
    return statements;
}

QString quoted(const QString& identifier) {
    QString escaped = identifier;
    // A double quote inside the name is doubled so it cannot end the identifier: a"b becomes
    // "a""b".
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString sqlTypeName(SqlType type) {
    switch (type) {
    case SqlType::Integer: return QStringLiteral("INTEGER");
    case SqlType::Real: return QStringLiteral("REAL");
    case SqlType::Text: return QStringLiteral("TEXT");
    case SqlType::Blob: return QStringLiteral("BLOB");
    }
    return {};
}

namespace {
// Other members keep their defaults, so a column starts as NOT NULL without a default or
// constraint.
ColumnSpec make(const QString& name, const QString& field, ValueKind kind) {
    ColumnSpec column;
    column.name = name;
    column.field = field;
    column.kind = kind;
    return column;
}
} // namespace

ColumnSpec integerColumn(const QString& name, const QString& field) { return make(name, field, ValueKind::Integer); }
ColumnSpec realColumn(const QString& name, const QString& field) { return make(name, field, ValueKind::Real); }
ColumnSpec textColumn(const QString& name, const QString& field) { return make(name, field, ValueKind::Text); }
ColumnSpec blobColumn(const QString& name, const QString& field) { return make(name, field, ValueKind::Bytes); }
ColumnSpec messageColumn(const QString& name, const QString& field) { return make(name, field, ValueKind::Message); }
ColumnSpec enumColumn(const QString& name, const QString& field) { return make(name, field, ValueKind::Enumeration); }

ColumnSpec booleanColumn(const QString& name, const QString& field) {
    ColumnSpec column = make(name, field, ValueKind::Boolean);
    // SQLite has no boolean type, so the check limits the integer to 0 and 1. If the column is
    // made nullable, NULL still passes, since a CHECK fails only on a false result.
    column.constraint = QStringLiteral("CHECK (") + quoted(name) + QStringLiteral(" IN (0, 1))");
    return column;
}

ColumnSpec idColumn() {
    ColumnSpec column = make(QStringLiteral("id"), QStringLiteral("id"), ValueKind::Integer);
    // This text and the flag below belong together: the text creates the key, while the flag keeps
    // createStatement() from adding a second one and tells isRequired() that inserts may omit the
    // id.
    column.constraint = QStringLiteral("PRIMARY KEY AUTOINCREMENT");
    column.autoIncrement = true;
    return column;
}

} // namespace db
