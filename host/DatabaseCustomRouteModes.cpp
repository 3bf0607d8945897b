/*
 * Reads the stored custom route modes as core values, once or as a live watch; both ways go
 * through toModes, so a watcher gets the same fields as a single fetch.
 */
#include "DatabaseCustomRouteModes.h"

#include "AppError.h"
#include "Log.h"
#include "Manager.h"
#include "TableOps.h"

namespace host {

namespace {

QList<core::CustomRouteMode> toModes(const QList<db::CustomRouteMode>& rows) {
    QList<core::CustomRouteMode> modes;
    modes.reserve(rows.size());
    for (const db::CustomRouteMode& row : rows) modes.append({row.id, row.name, row.routerConfig, row.dnsRules});
    return modes;
}

} // namespace

QCoro::Task<QList<core::CustomRouteMode>> DatabaseCustomRouteModes::allCustomRouteModes() {
    const QList<db::CustomRouteMode> rows = co_await db::AppDatabaseManagers(m_database).customRouteModes().fetchAll();
    co_return toModes(rows);
}

engine::Subscription DatabaseCustomRouteModes::watchCustomRouteModes(RowsHandler onRows) {
    auto query = m_database.watch<QList<core::CustomRouteMode>>(
        {QStringLiteral("custom_route_modes")},
        [](db::Connection& connection) { return toModes(db::selectWhere<db::CustomRouteModesTable>(connection)); });
    // A failed query is only logged: onRows is not called for it, so the subscriber keeps whatever
    // it was last given.
    return query.subscribe(std::move(onRows), [](const engine::AppError& error) {
        engine::logError(QStringLiteral("watch custom_route_modes: ") + error.text());
    });
}

} // namespace host
