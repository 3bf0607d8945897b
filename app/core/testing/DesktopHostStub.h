#pragma once

#include "DnsBlocking.h"

namespace engine::channels {
class BinaryMessenger;
}

namespace platform {
class AdminRights;
class DnsGuard;
} // namespace platform

namespace hostapi {
class DefaultDnsBlock;
} // namespace hostapi

namespace core::testing {

// Whatever serves the desktop program's end of the host API for a stack; it stops when it goes.
class DesktopHostEnd {
public:
    virtual ~DesktopHostEnd() = default;
};

// A stand-in for the desktop program's end of WindowsHostApi, as far as a connect needs it:
// disableDNS and undoDisableDNS go to a DNS guard, isRunningAsAdmin to the administrator check.
class DesktopHostStub final : public DesktopHostEnd {
public:
    DesktopHostStub(engine::channels::BinaryMessenger& messenger, platform::DnsGuard& guard,
                    const platform::AdminRights& adminRights);
    ~DesktopHostStub() override;
    DesktopHostStub(const DesktopHostStub&) = delete;
    DesktopHostStub& operator=(const DesktopHostStub&) = delete;

private:
    engine::channels::BinaryMessenger& m_messenger;
    platform::DnsGuard& m_guard;
    const platform::AdminRights& m_adminRights;
};

// The shell's DNS block as the core controller uses it.
class ShellDnsBlocking final : public DnsBlocking {
public:
    explicit ShellDnsBlocking(hostapi::DefaultDnsBlock& block) : m_block(block) {}
    QCoro::Task<> blockDefaultDns(QString deviceName) override;
    QCoro::Task<> unblockDefaultDns() override;

private:
    hostapi::DefaultDnsBlock& m_block;
};

} // namespace core::testing
