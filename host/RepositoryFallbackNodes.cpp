#include "RepositoryFallbackNodes.h"

#include "geo/UsableNodes.h"

namespace host {

QCoro::Task<std::vector<x::HandlerConfig>> RepositoryFallbackNodes::usableNodesFastestFirst() {
    return core::usableNodesFastestFirst(m_database);
}

} // namespace host
