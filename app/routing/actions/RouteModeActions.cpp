/*
 * Loads, adds, saves and deletes custom route modes. A save or a delete writes the table first and
 * sends a notice only after the write succeeded, so listeners never hear of a change the database
 * refused. Adding sends no notice. Write failures are reported to the user and answered with none
 * or false, while failures of the two loads reach the caller.
 */
#include "RouteModeActions.h"

#include "RoutingPorts.h"
#include "WriteFailure.h"

#include "AppDatabase.h"
#include "Manager.h"
#include "TableOps.h"

#include <utility>

namespace routing {

core::CustomRouteMode toCoreRouteMode(const db::CustomRouteMode& row) {
    return core::CustomRouteMode{row.id, row.name, row.routerConfig, row.dnsRules};
}

RouteModeActions::RouteModeActions(db::AppDatabase& database, RouteModeNotices& notices, core::MessageHost& messages)
    : m_database(database), m_notices(notices), m_messages(messages) {}

QCoro::Task<QList<db::CustomRouteMode>> RouteModeActions::loadAll() {
    const db::CustomRouteModesManager rows(m_database);
    co_return co_await rows.fetchAll();
}

// Gives none when the mode has been deleted in the meantime.
QCoro::Task<std::optional<db::CustomRouteMode>> RouteModeActions::reload(std::int64_t id) {
    const auto byId = [id](const db::CustomRouteModesFilterComposer& f) { return f.customRouteModeIdFilter(id); };
    const db::CustomRouteModesManager rows = db::CustomRouteModesManager(m_database).where(byId);
    co_return co_await rows.fetchSingleOrNone();
}

QCoro::Task<std::optional<db::CustomRouteMode>> RouteModeActions::add(std::optional<NewRouteModeChoice> choice) {
    const std::optional<NewCustomRouteMode> mode = newCustomRouteMode(choice);
    // No mode comes from this choice, so nothing is written and nothing is shown.
    if (!mode) co_return std::nullopt;
    db::CustomRouteModesCompanion item = db::CustomRouteModesCompanion::insert(mode->name, mode->routerConfig);
    // The insert helper above is given only the name and router configuration; without this line
    // the new row would lack the mode's DNS rules.
    item.dnsRules = db::Field<x::DnsRules>(mode->dnsRules);
    const auto insert = [item](db::Connection& connection) {
        // A row that clashes with a stored one is ignored rather than thrown, so the catch below
        // does not report it.
        return db::insertReturning<db::CustomRouteModesTable>(connection, item, db::InsertMode::OrIgnore);
    };
    try {
        co_return co_await m_database.run(insert);
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("addRouteMode"), e, m_messages);
    }
    co_return std::nullopt;
}

// Matches by name, not by id, while the notice carries the row as the caller passed it.
QCoro::Task<bool> RouteModeActions::remove(db::CustomRouteMode row) {
    const QString name = row.name;
    const auto byName = [name](const db::CustomRouteModesFilterComposer& f) { return f.customRouteModeNameFilter(name); };
    const db::CustomRouteModesManager rows = db::CustomRouteModesManager(m_database).where(byName);
    bool removed = false;
    try {
        co_await rows.deleteMatching();
        removed = true;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("deleteRouteMode"), e, m_messages);
    }
    if (removed) m_notices.customRouteModeDeleted(toCoreRouteMode(row));
    co_return removed;
}

QCoro::Task<bool> RouteModeActions::save(db::CustomRouteMode row) {
    const std::int64_t id = row.id;
    // Only the two rule fields are set, so a changed name in the row is not written by a save.
    db::CustomRouteModesCompanion update;
    update.routerConfig = db::Field<x::RouterConfig>(row.routerConfig);
    update.dnsRules = db::Field<x::DnsRules>(row.dnsRules);
    const auto byId = [id](const db::CustomRouteModesFilterComposer& f) { return f.customRouteModeIdFilter(id); };
    const db::CustomRouteModesManager rows = db::CustomRouteModesManager(m_database).where(byId);
    bool saved = false;
    try {
        const int changed = co_await rows.updateMatching(std::move(update));
        // Zero changed rows means the mode is gone: the answer is false, with no notice and no
        // message.
        saved = changed > 0;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("saveRouteMode"), e, m_messages);
    }
    if (saved) m_notices.customRouteModeUpdated(toCoreRouteMode(row));
    co_return saved;
}

} // namespace routing
