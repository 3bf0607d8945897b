#include "DatabaseCustomRouteModes.h"

#include "Manager.h"

namespace host {

QCoro::Task<QList<core::CustomRouteMode>> DatabaseCustomRouteModes::allCustomRouteModes() {
    const QList<db::CustomRouteMode> rows = co_await db::AppDatabaseManagers(m_database).customRouteModes().fetchAll();
    QList<core::CustomRouteMode> modes;
    modes.reserve(rows.size());
    for (const db::CustomRouteMode& row : rows) modes.append({row.id, row.name, row.routerConfig, row.dnsRules});
    co_return modes;
}

} // namespace host
