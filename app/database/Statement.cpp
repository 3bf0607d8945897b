/*
 * Wraps one prepared SQLite statement: values are bound to numbered parameters, step() moves from
 * row to row, and the column methods read the current row. Failed binds and steps throw through
 * throwSqliteError(), while column reads report nothing. Parameters count from 1 and columns from
 * 0. After reset() the statement can be bound and run again.
 */
#include "Statement.h"

#include "SqlError.h"

#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>

namespace db {

void Statement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Statement::Statement(sqlite3* connection, sqlite3_stmt* handle)
    : m_connection(connection), m_handle(handle) {}

void Statement::check(int resultCode) const {
    if (resultCode != SQLITE_OK) throwSqliteError(m_connection, resultCode);
}

void Statement::bindNull(int index) { check(sqlite3_bind_null(m_handle.get(), index)); }

void Statement::bindInt(int index, std::int64_t value) {
    check(sqlite3_bind_int64(m_handle.get(), index, value));
}

void Statement::bindDouble(int index, double value) {
    check(sqlite3_bind_double(m_handle.get(), index, value));
}

void Statement::bindText(int index, const QString& value) {
    // Bound as UTF-8 from a buffer the statement keeps per parameter: bound as UTF-16, SQLite
    // would allocate and convert a copy on every bind.
    const auto slot = static_cast<std::size_t>(std::max(index, 1) - 1);
    // Parameter 3 uses slot 2, so the vector grows to three entries. Growing it moves the
    // QByteArray objects but not their heap buffers, so pointers bound for other parameters stay
    // valid.
    if (m_texts.size() <= slot) m_texts.resize(slot + 1);
    QByteArray& text = m_texts[slot];
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // requiredSpace() gives an upper bound, so the true length is taken from the end pointer
    // below.
    text.resize(encoder.requiredSpace(value.size()));
    const char* end = encoder.appendToBuffer(text.data(), value);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the slot must stay unchanged
    // until the parameter is bound again or cleared. constData() is never null, so an empty or
    // null QString is stored as empty text, not NULL.
    check(sqlite3_bind_text64(m_handle.get(), index, text.constData(), static_cast<sqlite3_uint64>(end - text.constData()),
                              SQLITE_STATIC, SQLITE_UTF8));
}

void Statement::bindBlob(int index, const QByteArray& value) {
    bindBlob(index, std::string_view(value.constData(), static_cast<std::size_t>(value.size())));
}

void Statement::bindBlob(int index, std::string_view bytes) {
    // SQLite binds NULL when given a null pointer, which an empty view may hold, so empty input
    // takes the zeroblob route.
    if (bytes.empty()) {
        check(sqlite3_bind_zeroblob(m_handle.get(), index, 0));
    } else {
        // The size is passed as an int, so a blob has to stay below 2 GiB.
        check(sqlite3_bind_blob(m_handle.get(), index, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_STATIC));
    }
}

// A QByteArray inside the value is bound by pointer, so the SqlValue itself must outlive the run.
void Statement::bind(int index, const SqlValue& value) {
    struct Visitor {
        Statement& s;
        int i;
        void operator()(std::monostate) const { s.bindNull(i); }
        void operator()(std::int64_t v) const { s.bindInt(i, v); }
        void operator()(double v) const { s.bindDouble(i, v); }
        void operator()(const QString& v) const { s.bindText(i, v); }
        void operator()(const QByteArray& v) const { s.bindBlob(i, v); }
    };
    std::visit(Visitor{*this, index}, value);
}

// With firstIndex 3, three values fill parameters 3, 4 and 5, leaving 1 and 2 to be bound
// separately.
void Statement::bindAll(std::span<const SqlValue> values, int firstIndex) {
    int index = firstIndex;
    for (const auto& value : values) bind(index++, value);
}

// Everything but a row or the end throws, a busy database included.
bool Statement::step() {
    const int rc = sqlite3_step(m_handle.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throwSqliteError(m_connection, rc);
}

// Rows still to come are discarded, so this can also finish a statement whose first row was
// already read with step().
void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    // The result is ignored because sqlite3_reset() only repeats the error of the last step, which
    // step() has already thrown.
    sqlite3_reset(m_handle.get());
    // Resetting alone keeps old bindings. Clearing them makes a parameter left unbound next time
    // NULL rather than a leftover, and drops the pointers into callers' data.
    sqlite3_clear_bindings(m_handle.get());
}

int Statement::columnCount() const { return sqlite3_column_count(m_handle.get()); }

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_handle.get(), column));
}

// Ask this before reading the value: columnInt() gives 0 for NULL, and a converting read can
// disturb the reported type.
bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_handle.get(), column) == SQLITE_NULL;
}

std::int64_t Statement::columnInt(int column) const {
    return sqlite3_column_int64(m_handle.get(), column);
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(m_handle.get(), column);
}

QString Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_handle.get(), column));
    if (!text) return {};
    // Has to follow sqlite3_column_text(), which may convert the value to UTF-8; the byte count
    // then belongs to that form.
    const int bytes = sqlite3_column_bytes(m_handle.get(), column);
    return QString::fromUtf8(text, bytes);
}

std::string_view Statement::columnBlob(int column) const {
    const void* data = sqlite3_column_blob(m_handle.get(), column);
    // SQLite returns null both for NULL and for a zero-length blob; isNull() tells them apart.
    if (!data) return {};
    const int size = sqlite3_column_bytes(m_handle.get(), column);
    return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// Makes a deep copy, so the result outlives the next step.
QByteArray Statement::columnBytes(int column) const {
    const auto bytes = columnBlob(column);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

SqlValue Statement::columnValue(int column) const {
    // The type of the stored value decides, not the column's declaration, so NULL in an INTEGER
    // column gives monostate.
    switch (sqlite3_column_type(m_handle.get(), column)) {
    case SQLITE_INTEGER: return columnInt(column);
    case SQLITE_FLOAT: return columnDouble(column);
    case SQLITE_TEXT: return columnText(column);
    case SQLITE_BLOB: return columnBytes(column);
    default: return std::monostate{};
    }
}

// Gives the text as prepared, with placeholders in place of the bound values.
QString Statement::sql() const { return QString::fromUtf8(sqlite3_sql(m_handle.get())); }

} // namespace db
