#pragma once

#include "DnsGuard.h"

namespace host {

// The desktop program's DNS guard until this platform has one: blocking is refused with a
// clear text, so a TUN start stops instead of running with DNS outside the tunnel.
class UnavailableDnsBlocking final : public platform::DnsGuard {
public:
    QCoro::Task<> disableDns(qint64 interfaceIndex) override;
    // Nothing was ever blocked.
    QCoro::Task<> undoDisableDns() override;
};

} // namespace host
