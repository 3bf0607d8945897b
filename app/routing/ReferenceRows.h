#pragma once

#include "Rows.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace db {
class AppDatabase;
class Connection;
} // namespace db

namespace routing {

// A stored row whose message does not parse: its table and its key (id or name).
struct UnreadableRow {
    QString table;
    QString key;
    bool operator==(const UnreadableRow&) const = default;
};

// Every row that can name a set: the large sets and the custom route modes, in stored order.
struct ReferenceRows {
    QList<db::GreatDomainSet> greatDomainSets;
    QList<db::GreatIpSet> greatIpSets;
    QList<db::CustomRouteMode> customRouteModes;
    QList<UnreadableRow> unreadable;
};

// A row whose stored message does not parse is left out, logged and listed in `unreadable`;
// the other rows still load, so one damaged row cannot hide the rest.
ReferenceRows readReferenceRows(db::Connection& connection);
QCoro::Task<ReferenceRows> loadReferenceRows(db::AppDatabase& database);

} // namespace routing
