#pragma once

#include <QString>

#include <compare>
#include <set>

namespace db {

enum class UpdateKind { Any, Insert, Update, Delete };

// A notice that one table changed; Any stands for every kind of change.
struct TableUpdate {
    QString table;
    UpdateKind kind = UpdateKind::Any;

    friend bool operator==(const TableUpdate&, const TableUpdate&) = default;
    friend auto operator<=>(const TableUpdate& a, const TableUpdate& b) {
        if (auto c = QString::compare(a.table, b.table) <=> 0; c != 0) return c;
        return a.kind <=> b.kind;
    }
};

using TableUpdates = std::set<TableUpdate>;

} // namespace db
