#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace db {

// One value bound to or read from a statement. Text and bytes are kept apart so that a
// zero-length blob stays a blob (never NULL, never text).
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

inline bool isNull(const SqlValue& value) { return std::holds_alternative<std::monostate>(value); }

// An SQL literal for DEFAULT clauses: integers and reals as decimal text, texts in single
// quotes with quotes doubled, bytes as x'..' in lower-case hex.
QString sqlLiteral(const SqlValue& value);

// The text a person reads in a row's or companion's text form.
QString displayText(const SqlValue& value);

} // namespace db
