#pragma once

#include "SettingsTypes.h"

#include "x/config.pb.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace core {

struct InboundInputs {
    settings::InboundMode inboundMode = settings::InboundMode::tun;
    bool proxyShare = false;
    QString proxyShareListenAddress;
    std::int64_t proxyShareListenPort = 0;
    QString socksUdpAccociateAddress;
};

// The local proxy ports of system-proxy mode.
struct LocalProxyPorts {
    int socks = 0;
    int http = 0;
};

// The inbounds: "socks" then "http" on 127.0.0.1 in system-proxy mode (ports required then), and
// the shared SOCKS+HTTP inbound "proxyShare" on one port when sharing is on.
x::InboundManagerConfig buildInboundSection(const InboundInputs& inputs, std::optional<LocalProxyPorts> ports);

// System-proxy mode only: the ports of the "http" and "socks" inbounds on 127.0.0.1.
std::optional<x::SysProxyConfig> buildSysProxySection(settings::InboundMode mode, const x::InboundManagerConfig& inbounds);

} // namespace core
