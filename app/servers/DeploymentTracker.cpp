#include "DeploymentTracker.h"

namespace servers {

void DeploymentTracker::add(std::int64_t serverId) {
    m_running.insert(serverId, std::stop_source());
    emit changed();
}

void DeploymentTracker::remove(std::int64_t serverId) {
    m_running.remove(serverId);
    emit changed();
}

void DeploymentTracker::cancel(std::int64_t serverId) {
    const auto running = m_running.find(serverId);
    if (running == m_running.end()) return;
    running->request_stop();
    emit changed();
}

std::stop_token DeploymentTracker::stopToken(std::int64_t serverId) const {
    const auto running = m_running.find(serverId);
    return running == m_running.end() ? std::stop_token() : running->get_token();
}

} // namespace servers
