#include "DeploymentTracker.h"

namespace servers {

void DeploymentTracker::add(std::int64_t serverId) {
    m_running.insert(serverId);
    emit changed();
}

void DeploymentTracker::remove(std::int64_t serverId) {
    m_running.remove(serverId);
    emit changed();
}

} // namespace servers
