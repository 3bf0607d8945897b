#pragma once

#include "SettingsTypes.h"

#include "x/config.pb.h"
#include "x/router.pb.h"

#include <QString>

namespace core {

// The preferences that building the core's configuration reads. Each getter returns the stored
// value or, when the key is absent, the preference's default; a read that cannot be served
// throws. StoreConfigSettings serves them from the settings store.
class CoreConfigSettings {
public:
    virtual ~CoreConfigSettings() = default;

    virtual settings::InboundMode inboundMode() const = 0;                 // tun
    virtual bool proxyShare() const = 0;                                // false
    virtual QString proxyShareListenAddress() const = 0;                // "0.0.0.0"
    virtual int proxyShareListenPort() const = 0;                       // 1080
    virtual QString socksUdpAccociateAddress() const = 0;               // ""
    virtual x::TunConfig::Tun46Setting tun46Setting() const = 0;        // DYNAMIC
    virtual bool enableSniffingTun() const = 0;                         // true
    virtual int updateInterval() const = 0;                             // 300 minutes
    virtual bool autoUpdate() const = 0;                                // true
    // customRoutingMode when present, else stdRoutingMode, else black.
    virtual settings::RoutingMode routingMode() const = 0;
    virtual bool fakeDns() const = 0;                                   // true
    virtual settings::ProxySelectorMode proxySelectorMode() const = 0;     // manual
    // The manual proxy selector "代理" from proxySelectorManualMode, its balance strategy and
    // proxySelectorManualLandHandlers.
    virtual x::SelectorConfig manualSelectorConfig() const = 0;
};

} // namespace core
