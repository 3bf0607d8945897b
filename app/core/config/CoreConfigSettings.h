#pragma once

#include "InboundMode.h"
#include "ProxySelectorMode.h"
#include "RouteMode.h"

#include "x/config.pb.h"
#include "x/router.pb.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace core {

// The preferences that building the core's configuration reads. Each getter returns the stored
// value or, when the key is absent, the preference's default; a read that cannot be served
// throws. Implemented by the application's settings store.
class CoreConfigSettings {
public:
    virtual ~CoreConfigSettings() = default;

    virtual InboundMode inboundMode() const = 0;                       // tun
    virtual bool proxyShare() const = 0;                               // false
    virtual QString proxyShareListenAddress() const = 0;               // "0.0.0.0"
    virtual std::int64_t proxyShareListenPort() const = 0;             // 1080
    virtual QString socksUdpAccociateAddress() const = 0;              // ""
    virtual x::TunConfig::Tun46Setting tun46Setting() const = 0;       // DYNAMIC
    virtual bool enableSniffingTun() const = 0;                        // true
    virtual std::int64_t updateInterval() const = 0;                   // 300 minutes
    virtual bool autoUpdate() const = 0;                               // true
    // customRoutingMode when present, else stdRoutingMode, else black.
    virtual RouteMode routingMode() const = 0;
    virtual bool fakeDns() const = 0;                                  // true
    virtual ProxySelectorMode proxySelectorMode() const = 0;           // manual
    virtual ProxySelectorManualNodeSelectionMode proxySelectorManualMode() const = 0;  // single
    virtual x::SelectorConfig::BalanceStrategy proxySelectorManualMultipleBalanceStrategy() const = 0;  // MEMORY
    // proxySelectorManualLandHandlers read as integers, in stored order; empty when absent.
    virtual std::vector<std::int64_t> landHandlerIds() const = 0;
};

} // namespace core
