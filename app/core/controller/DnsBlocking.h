#pragma once

#include <QCoroTask>
#include <QString>

namespace core {

// Keeps DNS lookups inside the tunnel while TUN mode runs, through the desktop program's guard.
class DnsBlocking {
public:
    virtual ~DnsBlocking() = default;
    // Blocks port 53 on every interface but the named device; fails when there is no such device.
    virtual QCoro::Task<> blockDefaultDns(QString deviceName) = 0;
    virtual QCoro::Task<> unblockDefaultDns() = 0;
};

} // namespace core
