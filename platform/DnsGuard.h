#pragma once

#include <QCoroTask>
#include <QtGlobal>

namespace platform {

// Blocks DNS traffic (port 53) that leaves through any interface but one, so that lookups go
// through the tunnel. The block belongs to the process and ends with it. Failures throw AppError
// (a ChannelError across a channel).
class DnsGuard {
public:
    virtual ~DnsGuard() = default;
    // Replaces any block in place.
    virtual QCoro::Task<> disableDns(qint64 interfaceIndex) = 0;
    // Removes the block when there is one; never fails for a missing block.
    virtual QCoro::Task<> undoDisableDns() = 0;
};

} // namespace platform
