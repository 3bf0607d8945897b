#pragma once

#include "DnsGuard.h"
#include "guard/DnsGuardEngine.h"

namespace platform::guard {

// The DNS guard of the desktop program: the guard engine over the system's packet filter.
// A failed step throws AppError with the step's text.
class FilterDnsGuard final : public DnsGuard {
public:
    explicit FilterDnsGuard(FilterPlatform& platform) : m_engine(platform) {}

    QCoro::Task<> disableDns(qint64 interfaceIndex) override;
    QCoro::Task<> undoDisableDns() override;

private:
    DnsGuardEngine m_engine;
};

} // namespace platform::guard
