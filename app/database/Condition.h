#pragma once

#include "SqlValue.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace db {

// A WHERE expression with its bound values. Built only from column names of the schema and
// values, never from outside text.
class Condition {
public:
    Condition() = default;

    static Condition equals(const QString& column, SqlValue value);
    static Condition equals(const QString& column, const QString& text) { return equals(column, SqlValue(text)); }
    // One placeholder per value; an empty list matches no row.
    static Condition isIn(const QString& column, const std::vector<std::int64_t>& values);
    static Condition atLeast(const QString& column, SqlValue value);

    // Both conditions; an empty side is dropped.
    Condition operator&&(const Condition& other) const;

    bool isEmpty() const { return m_sql.isEmpty(); }
    const QString& sql() const { return m_sql; }
    const std::vector<SqlValue>& values() const { return m_values; }

private:
    Condition(QString sql, std::vector<SqlValue> values) : m_sql(std::move(sql)), m_values(std::move(values)) {}
    QString m_sql;
    std::vector<SqlValue> m_values;
};

} // namespace db
