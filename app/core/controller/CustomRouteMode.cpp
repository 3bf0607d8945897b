#include "CustomRouteMode.h"

#include "Connection.h"
#include "MessageBytes.h"
#include "MessageParsing.h"
#include "RowQueries.h"

#include <vector>

namespace core {

bool CustomRouteMode::operator==(const CustomRouteMode& other) const {
    return id == other.id && name == other.name && core_api::messagesEqual(routerConfig, other.routerConfig) &&
           core_api::messagesEqual(dnsRules, other.dnsRules);
}

std::optional<CustomRouteMode> customRouteModeNamed(db::Connection& connection, const QString& name) {
    auto statement = connection.cached(
        QStringLiteral("SELECT id, name, router_config, dns_rules FROM custom_route_modes WHERE name = ?"));
    statement->bindText(1, name);
    std::vector<CustomRouteMode> rows;
    while (statement->step()) {
        CustomRouteMode row;
        row.id = statement->columnInt(0);
        row.name = statement->columnText(1);
        core_api::parseInto(row.routerConfig, statement->columnBlob(2));
        core_api::parseInto(row.dnsRules, statement->columnBlob(3));
        rows.push_back(std::move(row));
    }
    return querySingleOrNull(std::move(rows));
}

} // namespace core
