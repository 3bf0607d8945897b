#include "Condition.h"

#include "TableDefinition.h"

#include <QStringList>

namespace db {

Condition Condition::equals(const QString& column, SqlValue value) {
    return Condition(quoted(column) + QStringLiteral(" = ?"), {std::move(value)});
}

Condition Condition::atLeast(const QString& column, SqlValue value) {
    return Condition(quoted(column) + QStringLiteral(" >= ?"), {std::move(value)});
}

Condition Condition::isIn(const QString& column, const std::vector<std::int64_t>& values) {
    if (values.empty()) return Condition(QStringLiteral("0"), {});
    QString placeholders;
    placeholders.reserve(static_cast<qsizetype>(values.size() * 3));
    std::vector<SqlValue> bound;
    bound.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        bound.emplace_back(values[i]);
    }
    return Condition(quoted(column) + QStringLiteral(" IN (") + placeholders + u')', std::move(bound));
}

Condition Condition::operator&&(const Condition& other) const {
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    std::vector<SqlValue> values = m_values;
    values.insert(values.end(), other.m_values.begin(), other.m_values.end());
    return Condition(u'(' + m_sql + QStringLiteral(") AND (") + other.m_sql + u')', std::move(values));
}

} // namespace db
