#pragma once

#include <QObject>
#include <QHash>

#include <cstdint>
#include <stop_token>

namespace servers {

// The servers whose deployment runs now; one object for the whole program, so every page of a
// server shows the same state.
class DeploymentTracker final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool contains(std::int64_t serverId) const { return m_running.contains(serverId); }
    void add(std::int64_t serverId);
    void remove(std::int64_t serverId);
    // Asks the running deployment of the server to stop; nothing when none runs.
    void cancel(std::int64_t serverId);
    // Stopped by cancel() while the deployment runs; a token that never stops when none does.
    std::stop_token stopToken(std::int64_t serverId) const;
    bool isCancelled(std::int64_t serverId) const { return stopToken(serverId).stop_requested(); }

signals:
    void changed();

private:
    QHash<std::int64_t, std::stop_source> m_running;
};

} // namespace servers
