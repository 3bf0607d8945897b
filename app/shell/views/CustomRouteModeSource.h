#pragma once

#include "CustomRouteMode.h"

#include <QCoroTask>
#include <QList>

namespace shell {

// Reads every row of custom_route_modes, for the route-mode card.
class CustomRouteModeSource {
public:
    virtual ~CustomRouteModeSource() = default;
    virtual QCoro::Task<QList<core::CustomRouteMode>> allCustomRouteModes() = 0;
};

} // namespace shell
