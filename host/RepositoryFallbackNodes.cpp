#include "RepositoryFallbackNodes.h"

#include "geo/UsableNodes.h"

namespace host {

QCoro::Task<core::EncodedNodes> RepositoryFallbackNodes::usableNodesFastestFirst() {
    return core::usableNodesFastestFirst(m_database);
}

} // namespace host
