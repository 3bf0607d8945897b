#pragma once

#include "DnsBlocking.h"

namespace hostapi {
class DefaultDnsBlock;
}

namespace host {

// The core controller's DNS block, asked of the desktop program over the host API.
class ChannelDnsBlocking final : public core::DnsBlocking {
public:
    explicit ChannelDnsBlocking(hostapi::DefaultDnsBlock& block) : m_block(block) {}
    QCoro::Task<> blockDefaultDns(QString deviceName) override;
    QCoro::Task<> unblockDefaultDns() override;

private:
    hostapi::DefaultDnsBlock& m_block;
};

} // namespace host
