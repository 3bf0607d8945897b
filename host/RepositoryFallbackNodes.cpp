#include "RepositoryFallbackNodes.h"

#include "HandlerRows.h"
#include "OutboundRepository.h"

namespace host {

QCoro::Task<std::vector<x::HandlerConfig>> RepositoryFallbackNodes::usableNodesFastestFirst() {
    db::OutboundRepository repository(m_database);
    db::HandlerFilter filter;
    filter.usable = true;
    filter.orderBySpeed = true;
    const QList<db::OutboundHandler> rows = co_await repository.getHandlers(filter);
    const QList<x::HandlerConfig> configs = db::handlerConfigsOfRows(rows);
    co_return std::vector<x::HandlerConfig>(configs.begin(), configs.end());
}

} // namespace host
