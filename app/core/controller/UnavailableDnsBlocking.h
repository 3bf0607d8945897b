#pragma once

#include "DnsBlocking.h"

namespace core {

// Stands in until the desktop program has a DNS guard: blocking fails with a clear text, so a
// TUN start stops instead of running with DNS outside the tunnel.
class UnavailableDnsBlocking final : public DnsBlocking {
public:
    QCoro::Task<> blockDefaultDns(QString deviceName) override;
    QCoro::Task<> unblockDefaultDns() override;
};

} // namespace core
