#pragma once

#include "SqlValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace db {

enum class SqlType { Integer, Real, Text, Blob };

// How a column's value is held in memory; fixes its SQL type and conversion.
enum class ValueKind { Integer, Real, Text, Boolean, Bytes, Enumeration, Message };

// One column of a table as stored: name, type, nullability, defaults and constraint text.
struct ColumnSpec {
    QString name;
    QString field;  // the row and companion field, lowerCamelCase of name
    ValueKind kind = ValueKind::Integer;
    bool nullable = false;
    std::optional<SqlValue> sqlDefault;
    std::optional<SqlValue> clientDefault;  // filled in by inserts through companions
    QString constraint;                     // exact text after the type, may be empty
    bool autoIncrement = false;

    SqlType sqlType() const;
    bool isConverted() const { return kind == ValueKind::Message || kind == ValueKind::Enumeration; }
    // NOT NULL without any default or automatic value: an insert must give it.
    bool isRequired() const;
    // "name" TYPE NOT NULL DEFAULT x CONSTRAINT
    QString definition() const;
};

// The stored shape of one table: its columns in declaration order and its keys.
struct TableSpec {
    QString sqlName;
    std::vector<ColumnSpec> columns;
    std::vector<int> primaryKey;
    std::vector<std::vector<int>> uniqueKeys;
    // Extra indexes: each is a list of column indexes.
    std::vector<std::vector<int>> indexes;

    int columnIndex(const QString& name) const;  // -1 when absent
    const ColumnSpec& column(const QString& name) const;
    bool hasAutoIncrementKey() const;
    // Keyed by something other than one integer column: its companion carries the rowid.
    bool hasRowidField() const;

    QString createStatement() const;
    std::vector<QString> indexStatements() const;
};

QString quoted(const QString& identifier);
QString sqlTypeName(SqlType type);

// Small builders that keep the table definitions readable.
ColumnSpec integerColumn(const QString& name, const QString& field);
ColumnSpec realColumn(const QString& name, const QString& field);
ColumnSpec textColumn(const QString& name, const QString& field);
ColumnSpec blobColumn(const QString& name, const QString& field);
ColumnSpec booleanColumn(const QString& name, const QString& field);
ColumnSpec messageColumn(const QString& name, const QString& field);
ColumnSpec enumColumn(const QString& name, const QString& field);
ColumnSpec idColumn();

} // namespace db
