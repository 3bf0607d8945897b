#pragma once

#include "RouteModes.h"

#include "Rows.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace core {
class MessageHost;
}

namespace db {
class AppDatabase;
}

namespace routing {

class RouteModeNotices;

// The route-mode view's writes. Each writes first and announces the change only once it is
// stored; a failure is logged as "<operation> error", shown, and changes nothing.
class RouteModeActions {
public:
    RouteModeActions(db::AppDatabase& database, RouteModeNotices& notices, core::MessageHost& messages);

    QCoro::Task<QList<db::CustomRouteMode>> loadAll();
    // The stored row, as the table now holds it; none when it is gone.
    QCoro::Task<std::optional<db::CustomRouteMode>> reload(std::int64_t id);
    // INSERT OR IGNORE ... RETURNING: the stored row, or none when the dialog gave nothing or a
    // mode of that name exists (nothing shown then).
    QCoro::Task<std::optional<db::CustomRouteMode>> add(std::optional<NewRouteModeChoice> choice);
    // Deletes by name, then announces the deletion.
    QCoro::Task<bool> remove(db::CustomRouteMode row);
    // Writes the router and DNS rules of the row with that id (not its name), then announces it.
    QCoro::Task<bool> save(db::CustomRouteMode row);

private:
    db::AppDatabase& m_database;
    RouteModeNotices& m_notices;
    core::MessageHost& m_messages;
};

core::CustomRouteMode toCoreRouteMode(const db::CustomRouteMode& row);

} // namespace routing
