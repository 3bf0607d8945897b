#pragma once

#include "SettingsTypes.h"

#include "x/router.pb.h"

namespace core {

class ConfigRowReader;

struct DnsInputs {
    settings::RoutingMode mode;
    settings::InboundMode inboundMode = settings::InboundMode::tun;
    bool fakeDns = true;
};

// The DNS section: in TUN mode the servers and rules of the route mode (a custom mode's stored
// rules with the servers they name, in order of first mention), in either mode the static
// records. Fails with "DNS server <name> not found" for a name that is neither built in nor
// stored.
x::DnsConfig buildDnsSection(ConfigRowReader& reader, const DnsInputs& inputs);

} // namespace core
