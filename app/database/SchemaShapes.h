#pragma once

#include "TableDefinition.h"

#include <QString>

#include <vector>

namespace db {

// A table as one schema version stored it: columns and table-constraint texts. Shapes only
// create tables and columns; they never read or write rows.
struct TableShape {
    QString name;
    std::vector<ColumnSpec> columns;
    std::vector<QString> constraints;

    const ColumnSpec& column(const QString& columnName) const;
    QString createStatement() const;
};

// The tables of one version, in creation order.
class SchemaShapes {
public:
    // Versions 1 to 5; version 1 is known only as far as the step to 2 shows.
    static SchemaShapes forVersion(int version);

    const TableShape& table(const QString& name) const;
    bool hasTable(const QString& name) const;
    const std::vector<TableShape>& tables() const { return m_tables; }
    int version() const { return m_version; }

private:
    SchemaShapes(int version, std::vector<TableShape> tables) : m_version(version), m_tables(std::move(tables)) {}
    int m_version;
    std::vector<TableShape> m_tables;
};

} // namespace db
