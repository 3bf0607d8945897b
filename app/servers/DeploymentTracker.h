#pragma once

#include <QObject>
#include <QSet>

#include <cstdint>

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

signals:
    void changed();

private:
    QSet<std::int64_t> m_running;
};

} // namespace servers
