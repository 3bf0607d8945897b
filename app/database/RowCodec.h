/*
 * Converts row structs to SQL values and back, and derives equality, hashing, JSON and text from
 * the same field lists. Each row exposes fields(), a tuple of references, and forEachField pairs
 * each element with its index, which is also its position in the table's TableSpec columns; tuple
 * order and column order must therefore match. Overloads picked by field type do the per-value
 * work, with std::optional standing for a nullable column. Reads go through readUniformRow and
 * readField, writes through rowValues or companionValues into a ColumnValues list.
 */
#pragma once

// Conversions between row and companion fields and SQL values, used by the table objects.
// Internal to the database library: include it from .cpp files only.

#include "AuthMethod.h"
#include "JsonMap.h"
#include "ColumnValue.h"
#include "ColumnValues.h"
#include "MessageBlobConverter.h"
#include "MessageBytes.h"
#include "Statement.h"
#include "TableDefinition.h"

#include <google/protobuf/message.h>

#include <QHashFunctions>
#include <QStringList>

#include <optional>
#include <tuple>
#include <utility>

namespace db::codec {

using Message = google::protobuf::Message;

inline SqlValue toSql(std::int64_t v) { return v; }
inline SqlValue toSql(double v) { return v; }
// Stored as integer 1 or 0, which the bool overload of readField turns back.
inline SqlValue toSql(bool v) { return std::int64_t{v ? 1 : 0}; }
inline SqlValue toSql(const QString& v) { return v; }
inline SqlValue toSql(const QByteArray& v) { return v; }
inline SqlValue toSql(AuthMethod v) { return authMethodIndex(v); }
inline SqlValue toSql(const Message& v) { return messageToBlob(v); }
template <typename T>
SqlValue toSql(const std::optional<T>& v) {
    return v ? toSql(*v) : SqlValue{};
}

// Fallback for plain types, which have no null state; std::optional picks the more specialised
// overload below.
template <typename T>
bool isNullField(const T&) {
    return false;
}
template <typename T>
bool isNullField(const std::optional<T>& v) {
    return !v.has_value();
}

[[noreturn]] void throwNullInNotNull(const Statement& s, int column, const ColumnSpec& spec);

inline void requireValue(const Statement& s, int column, const ColumnSpec& spec) {
    if (s.isNull(column)) throwNullInNotNull(s, column, spec);
}
inline void readField(const Statement& s, int c, const ColumnSpec& spec, std::int64_t& out) {
    requireValue(s, c, spec);
    out = s.columnInt(c);
}
inline void readField(const Statement& s, int c, const ColumnSpec& spec, double& out) {
    requireValue(s, c, spec);
    out = s.columnDouble(c);
}
// Any nonzero integer reads as true, so a stored 2 would be written back as 1.
inline void readField(const Statement& s, int c, const ColumnSpec& spec, bool& out) {
    requireValue(s, c, spec);
    out = s.columnInt(c) != 0;
}
inline void readField(const Statement& s, int c, const ColumnSpec& spec, QString& out) {
    requireValue(s, c, spec);
    out = s.columnText(c);
}
inline void readField(const Statement& s, int c, const ColumnSpec& spec, QByteArray& out) {
    requireValue(s, c, spec);
    out = s.columnBytes(c);
}
inline void readField(const Statement& s, int c, const ColumnSpec& spec, AuthMethod& out) {
    requireValue(s, c, spec);
    out = authMethodFromIndex(s.columnInt(c));
}
inline void readField(const Statement& s, int c, const ColumnSpec& spec, Message& out) {
    requireValue(s, c, spec);
    messageFromBlob(s.columnBlob(c), out);
}
// Tests for NULL before calling the plain overload, which throws on it. The value is read into a
// local first, so out keeps its old content if that read throws.
template <typename T>
void readField(const Statement& s, int c, const ColumnSpec& spec, std::optional<T>& out) {
    if (s.isNull(c)) {
        out.reset();
        return;
    }
    T value{};
    readField(s, c, spec, value);
    out = std::move(value);
}

QString fieldText(std::int64_t v);
QString fieldText(double v);
QString fieldText(bool v);
QString fieldText(const QString& v);
QString fieldText(const QByteArray& v);
QString fieldText(AuthMethod v);
QString fieldText(const Message& v);
template <typename T>
QString fieldText(const std::optional<T>& v) {
    return v ? fieldText(*v) : QStringLiteral("null");
}
// Keeps absent apart from null: a present but empty optional prints Value(null). It must stay
// below the optional overload, because argument-dependent lookup does not search db::codec for a
// std::optional<QString>.
template <typename T>
QString fieldText(const ColumnValue<T>& v) {
    return v.present() ? QStringLiteral("Value(") + fieldText(v.value()) + u')' : QStringLiteral("Value.absent()");
}

template <typename T>
bool fieldEqual(const T& a, const T& b) {
    if constexpr (std::is_base_of_v<Message, T>) return core_api::messagesEqual(a, b);
    else return a == b;
}
template <typename T>
bool fieldEqual(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Both sides are in the same state here, so two empty optionals are equal and contents are
    // compared only when both exist.
    return !a || fieldEqual(*a, *b);
}

// Must agree with fieldEqual: values equal there need the same hash here, so a new special case in
// one belongs in the other too.
template <typename T>
std::size_t fieldHash(const T& v) {
    if constexpr (std::is_base_of_v<Message, T>) return core_api::messageHash(v);
    else if constexpr (std::is_enum_v<T>) return ::qHash(static_cast<int>(v));
    else return ::qHash(v);
}
template <typename T>
std::size_t fieldHash(const std::optional<T>& v) {
    return v ? fieldHash(*v) : 0x9e3779b9u;
}

// The comma fold runs left to right, so fn gets index 0 first. A return inside fn skips just that
// field, not the rest.
template <typename Tuple, typename F>
void forEachField(Tuple&& tuple, F&& fn) {
    std::apply(
        [&](auto&&... field) {
            int index = 0;
            (fn(index++, field), ...);
        },
        std::forward<Tuple>(tuple));
}

// Reads the fields of a uniform row from the columns starting at first, in column order.
template <typename Row>
Row readUniformRow(const TableSpec& spec, const Statement& s, int first) {
    Row row;
    // The row is not const, so fields() yields writable references and the reads land in its
    // members. With first = 3, field 2 comes from result column 5 but is described by spec column
    // 2.
    forEachField(row.fields(), [&](int i, auto& field) {
        readField(s, first + i, spec.columns[static_cast<std::size_t>(i)], field);
    });
    return row;
}

template <typename Row>
void rowValues(const Row& row, bool omitNulls, ColumnValues& out) {
    forEachField(row.fields(), [&](int i, const auto& field) {
        // A skipped field is left out of the list, not bound as NULL. Later fields keep their own
        // index: an AtomicDomainSet without geositeConfig yields columns 0 and 2.
        if (omitNulls && isNullField(field)) return;
        out.append(BoundColumn{i, toSql(field)});
    });
}

// Present fields only; a field past the table's columns is the rowid.
template <typename Companion>
void companionValues(const TableSpec& spec, const Companion& item, ColumnValues& out) {
    const int columns = static_cast<int>(spec.columns.size());
    forEachField(item.fields(), [&](int i, const auto& field) {
        if (!field.present()) return;
        // In a table of two columns, fields 0 and 1 keep their index and field 2 goes to
        // kRowidColumn. A present empty optional still gets here, so null can be written on
        // purpose.
        out.append(BoundColumn{i < columns ? i : kRowidColumn, toSql(field.value())});
    });
}

// Takes the tuple instead of the row, so any field list fits. An AppSet named work prints as
// AppSet(name: work).
template <typename Tuple>
QString textForm(const QString& className, const TableSpec& spec, const Tuple& fields) {
    QStringList parts;
    const int columns = static_cast<int>(spec.columns.size());
    forEachField(fields, [&](int i, const auto& field) {
        const QString name = i < columns ? spec.columns[static_cast<std::size_t>(i)].field : QStringLiteral("rowid");
        parts << name + QStringLiteral(": ") + fieldText(field);
    });
    return className + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

inline JsonValue jsonValue(std::int64_t v) { return v; }
inline JsonValue jsonValue(double v) { return v; }
inline JsonValue jsonValue(bool v) { return v; }
inline JsonValue jsonValue(const QString& v) { return v; }
inline JsonValue jsonValue(const QByteArray& v) { return v; }
inline JsonValue jsonValue(AuthMethod v) { return authMethodIndex(v); }
// Copies the message into shared ownership, so the JSON value does not depend on the row's
// lifetime. The concrete type M is needed because Message is abstract and cannot be constructed.
template <typename M>
    requires std::is_base_of_v<Message, M>
JsonValue jsonValue(const M& v) {
    return std::shared_ptr<const Message>(std::make_shared<M>(v));
}
template <typename T>
JsonValue jsonValue(const std::optional<T>& v) {
    return v ? jsonValue(*v) : JsonValue(nullptr);
}

// Has no rowid fallback as textForm does, so a row may not have more fields than the spec has
// columns.
template <typename Row>
JsonMap jsonMapOf(const TableSpec& spec, const Row& row) {
    JsonMap map;
    forEachField(row.fields(), [&](int i, const auto& field) {
        map.emplace_back(spec.columns[static_cast<std::size_t>(i)].field, jsonValue(field));
    });
    return map;
}

template <typename Row>
bool rowsEqual(const Row& a, const Row& b) {
    bool equal = true;
    const auto other = b.fields();
    std::apply(
        [&](const auto&... left) {
            // The fold stops at the first differing field, so later messages are not compared.
            std::apply([&](const auto&... right) { equal = (fieldEqual(left, right) && ...); }, other);
        },
        a.fields());
    return equal;
}

template <typename Row>
std::size_t rowHash(const Row& row, std::size_t seed) {
    std::size_t hash = seed;
    // Field order matters: with seed 0 and field hashes 5 and 7 the result is 5 * 31 + 7 = 162,
    // while 7 and 5 give 222. Overflow simply wraps, as std::size_t is unsigned.
    forEachField(row.fields(), [&](int, const auto& field) { hash = hash * 31u + fieldHash(field); });
    return hash;
}

} // namespace db::codec
