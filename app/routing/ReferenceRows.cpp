/*
 * Loads the large domain sets, the large IP sets and the custom route modes into one
 * ReferenceRows. Each table goes through readRows, which steps its statement and hands every row
 * to a decoder written for that query. Rows that fail to decode collect in one shared list,
 * grouped by table in the order of the reads.
 */
#include "ReferenceRows.h"

#include "AppDatabase.h"
#include "Connection.h"
#include "Log.h"
#include "MessageParsing.h"

namespace routing {

namespace {

template <typename Message>
Message parsed(const db::Statement& row, int column) {
    // A parse failure is expected to surface as an engine::AppError, the one exception type
    // readRows turns into an unreadable entry.
    return core_api::parse<Message>(row.columnBlob(column));
}

// Reads the rows of one statement; a row that throws while it is decoded is reported instead.
template <typename Row, typename Decode>
void readRows(db::Connection& connection, const QString& table, const QString& sql, QList<Row>& out,
              QList<UnreadableRow>& unreadable, Decode decode) {
    db::Statement statement = connection.prepare(sql);
    // The key is read before the try block so that the handler can still name the row when
    // decoding fails.
    while (statement.step()) {
        // Column 0 is the key in every statement below.
        const QString key = statement.columnText(0);
        try {
            // The decoder finishes the whole row before append runs, so a failure halfway leaves
            // no partial row in the list.
            out.append(decode(statement));
        } catch (const engine::AppError& error) {
            engine::logError(QStringLiteral("Unreadable %1 row %2").arg(table, key), error);
            unreadable.append({table, key});
        }
    }
}

} // namespace

ReferenceRows readReferenceRows(db::Connection& connection) {
    ReferenceRows rows;
    // The managers' own reads: all columns, no ORDER BY, so the order is theirs.
    readRows(connection, QStringLiteral("great_domain_sets"),
             QStringLiteral(R"(SELECT "name", "opposite_name", "set" FROM "great_domain_sets")"), rows.greatDomainSets,
             rows.unreadable, [](const db::Statement& s) {
                 db::GreatDomainSet row;
                 row.name = s.columnText(0);
                 // A null column leaves oppositeName at its default instead of storing a converted
                 // text.
                 if (!s.isNull(1)) row.oppositeName = s.columnText(1);
                 row.set = parsed<x::GreatDomainSetConfig>(s, 2);
                 return row;
             });
    readRows(connection, QStringLiteral("great_ip_sets"),
             QStringLiteral(R"(SELECT "name", "great_ip_set_config" FROM "great_ip_sets")"), rows.greatIpSets,
             rows.unreadable, [](const db::Statement& s) {
                 return db::GreatIpSet{s.columnText(0), parsed<x::GreatIPSetConfig>(s, 1)};
             });
    readRows(connection, QStringLiteral("custom_route_modes"),
             QStringLiteral(R"(SELECT "id", "name", "router_config", "dns_rules" FROM "custom_route_modes")"),
             rows.customRouteModes, rows.unreadable, [](const db::Statement& s) {
                 // Column numbers follow the SELECT list, so a change to one needs the same change
                 // in the other. The id is read as an integer here and as text for the key.
                 return db::CustomRouteMode{s.columnInt(0), s.columnText(1), parsed<x::RouterConfig>(s, 2),
                                            parsed<x::DnsRules>(s, 3)};
             });
    return rows;
}

QCoro::Task<ReferenceRows> loadReferenceRows(db::AppDatabase& database) {
    // The callable is a named local, so it stays alive in the coroutine until the awaited read has
    // finished.
    auto read = [](db::Connection& connection) { return readReferenceRows(connection); };
    co_return co_await database.run(read);
}

} // namespace routing
