#include "UsableNodes.h"

#include "OutboundRepository.h"

#include <string>

namespace core {

QCoro::Task<std::vector<x::HandlerConfig>> usableNodesFastestFirst(db::AppDatabase& database) {
    db::OutboundRepository repository(database);
    db::HandlerFilter filter;
    filter.usable = true;
    filter.orderBySpeed = true;
    QList<db::OutboundHandler> rows = co_await repository.getHandlers(filter);
    std::vector<x::HandlerConfig> configs;
    configs.reserve(static_cast<std::size_t>(rows.size()));
    // The list is ours alone, so iterating it for writing does not copy it.
    for (db::OutboundHandler& row : rows) {
        x::HandlerConfig& config = configs.emplace_back(std::move(row.config));
        const std::string tag = std::to_string(row.id);
        if (config.has_outbound()) {
            config.mutable_outbound()->set_tag(tag);
        } else if (config.has_chain()) {
            config.mutable_chain()->set_tag(tag);
        }
    }
    co_return configs;
}

} // namespace core
