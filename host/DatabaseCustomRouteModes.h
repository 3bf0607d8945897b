#pragma once

#include "CustomRouteModeSource.h"

namespace db {
class AppDatabase;
}

namespace host {

// The user's route modes for the route-mode card, read from custom_route_modes.
class DatabaseCustomRouteModes final : public shell::CustomRouteModeSource {
public:
    explicit DatabaseCustomRouteModes(db::AppDatabase& database) : m_database(database) {}
    QCoro::Task<QList<core::CustomRouteMode>> allCustomRouteModes() override;
    engine::Subscription watchCustomRouteModes(RowsHandler onRows) override;

private:
    db::AppDatabase& m_database;
};

} // namespace host
