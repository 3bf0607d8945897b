#pragma once

#include "SchemaShapes.h"

namespace db {

class Connection;

// Schema changes in the shapes of one target version, quoted as SQL identifiers.
class Migrator {
public:
    Migrator(Connection& connection, const SchemaShapes& shapes) : m_connection(connection), m_shapes(shapes) {}

    void createTable(const QString& table);
    void addColumn(const QString& table, const QString& column);
    void dropColumn(const QString& table, const QString& column);
    void dropTable(const QString& table);
    // Recreates the table in its target shape, keeping the values of the columns both shapes
    // have, and the indexes and triggers the old table had.
    void rebuildTable(const QString& table);

    Connection& connection() { return m_connection; }
    const SchemaShapes& shapes() const { return m_shapes; }

private:
    Connection& m_connection;
    const SchemaShapes& m_shapes;
};

} // namespace db
