#pragma once

#include "SqlValue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// One prepared statement. Values are always bound, never spliced into the SQL text. Text and
// blob binds refer to the caller's data, which must stay alive until the statement is reset.
class Statement {
public:
    Statement(sqlite3* connection, sqlite3_stmt* handle);
    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&&) noexcept = default;

    void bindNull(int index);
    void bindInt(int index, std::int64_t value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);
    // A zero-length blob binds as an empty blob, never as NULL.
    void bindBlob(int index, const QByteArray& value);
    void bindBlob(int index, std::string_view bytes);
    void bind(int index, const SqlValue& value);
    // Binds values to parameters 1..n in order.
    void bindAll(std::span<const SqlValue> values, int firstIndex = 1);

    // Runs one step; true while a row is available.
    bool step();
    // Runs to the end, for statements without rows.
    void run();
    // Ready to run again with new bindings.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    std::int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // The blob's bytes, valid until the next step or reset; empty for NULL and zero-length.
    std::string_view columnBlob(int column) const;
    QByteArray columnBytes(int column) const;
    SqlValue columnValue(int column) const;
    QString sql() const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    void check(int resultCode) const;

    sqlite3* m_connection;
    std::unique_ptr<sqlite3_stmt, Finalize> m_handle;
    std::vector<QByteArray> m_texts;  // the UTF-8 of each bound text, by parameter index - 1
};

} // namespace db
