#pragma once

#include "x/config.pb.h"

#include <QString>

namespace core {

struct TunInputs {
    x::TunConfig::Tun46Setting tun46Setting = x::TunConfig::DYNAMIC;
    bool defaultNicHasGlobalIpv6 = true;
    QString wintunBinDirectory;
};

// The TUN adapter "xtun": 172.23.27.1/24 and fc20::1/120 with DNS at .2 and ::2, all routes.
// The DNS addresses are the ones the preset rule "default-dns go dns handler" matches, and the
// name is what the DNS guard looks up.
x::TunConfig buildTunSection(const TunInputs& inputs);

} // namespace core
