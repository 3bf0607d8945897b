#pragma once

#include "DnsBlocking.h"

namespace engine::channels {
class BinaryMessenger;
}

namespace platform {
class DnsGuard;
}

namespace shell {
class DefaultDnsBlock;
}

namespace core::demo {

// The desktop program's end of WindowsHostApi, as far as the tests need it: disableDNS and
// undoDisableDNS go to a DNS guard, isRunningAsAdmin answers the flag.
class DesktopHostStub {
public:
    DesktopHostStub(engine::channels::BinaryMessenger& messenger, platform::DnsGuard& guard);
    ~DesktopHostStub();
    DesktopHostStub(const DesktopHostStub&) = delete;
    DesktopHostStub& operator=(const DesktopHostStub&) = delete;

    bool runningAsAdmin = true;

private:
    engine::channels::BinaryMessenger& m_messenger;
    platform::DnsGuard& m_guard;
};

// The shell's DNS block as the core controller uses it.
class ShellDnsBlocking final : public DnsBlocking {
public:
    explicit ShellDnsBlocking(shell::DefaultDnsBlock& block) : m_block(block) {}
    QCoro::Task<> blockDefaultDns(QString deviceName) override;
    QCoro::Task<> unblockDefaultDns() override;

private:
    shell::DefaultDnsBlock& m_block;
};

} // namespace core::demo
