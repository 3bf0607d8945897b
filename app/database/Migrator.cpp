/*
 * Issues the schema changes of a migration step as SQL on the connection. Definitions of tables
 * and columns come from the shapes handed to the migrator, so they follow the version being
 * reached, while drops need only a name. rebuildTable fills a copy in the new layout and renames
 * it to take the old table's place.
 */
#include "Migrator.h"

#include "Connection.h"

#include <QStringList>

namespace db {

void Migrator::createTable(const QString& table) { m_connection.exec(m_shapes.table(table).createStatement()); }

void Migrator::addColumn(const QString& table, const QString& column) {
    m_connection.exec(QStringLiteral("ALTER TABLE ") + quoted(table) + QStringLiteral(" ADD COLUMN ") +
                      m_shapes.table(table).column(column).definition() + u';');
}

void Migrator::dropColumn(const QString& table, const QString& column) {
    m_connection.exec(QStringLiteral("ALTER TABLE ") + quoted(table) + QStringLiteral(" DROP COLUMN ") + quoted(column));
}

void Migrator::dropTable(const QString& table) {
    m_connection.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(table) + u';');
}

void Migrator::rebuildTable(const QString& table) {
    const TableShape& target = m_shapes.table(table);
    QStringList existing;
    {
        auto info = m_connection.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.bindText(1, table);
        while (info.step()) existing << info.columnText(0);
    }
    QStringList kept;
    // Going from columns id, a, b to id, b, c keeps id and b: a is lost and c gets its default.
    for (const auto& column : target.columns)
        if (existing.contains(column.name)) kept << quoted(column.name);

    std::vector<QString> dependents;
    {
        // Saved before the drop, which deletes the table's indexes and triggers too; automatic
        // indexes have NULL sql and come back with the table.
        auto objects = m_connection.prepare(QStringLiteral(
            "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger', 'view') AND sql IS NOT NULL"));
        objects.bindText(1, table);
        while (objects.step()) dependents.push_back(objects.columnText(0));
    }

    const QString copy = QStringLiteral("tmp_for_copy_") + table;
    TableShape copyShape = target;
    copyShape.name = copy;
    m_connection.exec(copyShape.createStatement());
    const QString columns = kept.join(QStringLiteral(", "));
    m_connection.exec(QStringLiteral("INSERT INTO ") + quoted(copy) + QStringLiteral(" (") + columns +
                      QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM ") + quoted(table) + u';');
    // The drop frees the name that the copy then takes.
    dropTable(table);
    m_connection.exec(QStringLiteral("ALTER TABLE ") + quoted(copy) + QStringLiteral(" RENAME TO ") + quoted(table) + u';');
    for (const auto& sql : dependents) m_connection.exec(sql);
}

} // namespace db
