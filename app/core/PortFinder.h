#pragma once

#include <QtGlobal>

#include <vector>

namespace core {

// TCP ports that were free a moment ago. Another program may take one before it is used, so
// callers retry or report the failure.
class PortFinder {
public:
    virtual ~PortFinder() = default;
    // count distinct ports, all probed at once.
    virtual std::vector<quint16> findFreePorts(int count) = 0;
    quint16 findFreePort();
};

// Probes by listening on 0.0.0.0 with port 0: every socket stays open until all ports are
// read, so the system cannot hand out one port twice.
class SystemPortFinder final : public PortFinder {
public:
    std::vector<quint16> findFreePorts(int count) override;
};

} // namespace core
