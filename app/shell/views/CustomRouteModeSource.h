#pragma once

#include "CustomRouteMode.h"

#include "Subscription.h"

#include <QCoroTask>
#include <QList>

#include <functional>

namespace shell {

// Reads every row of custom_route_modes, for the route-mode card.
class CustomRouteModeSource {
public:
    using RowsHandler = std::function<void(const QList<core::CustomRouteMode>&)>;
    virtual ~CustomRouteModeSource() = default;
    virtual QCoro::Task<QList<core::CustomRouteMode>> allCustomRouteModes() = 0;
    // Every row now and again after each change of the table, until the subscription ends.
    [[nodiscard]] virtual engine::Subscription watchCustomRouteModes(RowsHandler onRows) = 0;
};

} // namespace shell
