#pragma once

#include "CoreConfigSettings.h"

namespace core::testing {

// Settings held in plain fields, starting at the defaults of an empty store.
struct FakeConfigSettings final : CoreConfigSettings {
    InboundMode inboundModeValue = InboundMode::tun;
    bool proxyShareValue = false;
    QString proxyShareListenAddressValue = QStringLiteral("0.0.0.0");
    std::int64_t proxyShareListenPortValue = 1080;
    QString socksUdpAccociateAddressValue;
    x::TunConfig::Tun46Setting tun46SettingValue = x::TunConfig::DYNAMIC;
    bool enableSniffingTunValue = true;
    std::int64_t updateIntervalValue = 300;
    bool autoUpdateValue = true;
    RouteMode routingModeValue = DefaultRouteMode::black;
    bool fakeDnsValue = true;
    ProxySelectorMode proxySelectorModeValue = ProxySelectorMode::manual;
    ProxySelectorManualNodeSelectionMode proxySelectorManualModeValue = ProxySelectorManualNodeSelectionMode::single;
    x::SelectorConfig::BalanceStrategy balanceStrategyValue = x::SelectorConfig::MEMORY;
    std::vector<std::int64_t> landHandlerIdsValue;

    InboundMode inboundMode() const override { return inboundModeValue; }
    bool proxyShare() const override { return proxyShareValue; }
    QString proxyShareListenAddress() const override { return proxyShareListenAddressValue; }
    std::int64_t proxyShareListenPort() const override { return proxyShareListenPortValue; }
    QString socksUdpAccociateAddress() const override { return socksUdpAccociateAddressValue; }
    x::TunConfig::Tun46Setting tun46Setting() const override { return tun46SettingValue; }
    bool enableSniffingTun() const override { return enableSniffingTunValue; }
    std::int64_t updateInterval() const override { return updateIntervalValue; }
    bool autoUpdate() const override { return autoUpdateValue; }
    RouteMode routingMode() const override { return routingModeValue; }
    bool fakeDns() const override { return fakeDnsValue; }
    ProxySelectorMode proxySelectorMode() const override { return proxySelectorModeValue; }
    ProxySelectorManualNodeSelectionMode proxySelectorManualMode() const override {
        return proxySelectorManualModeValue;
    }
    x::SelectorConfig::BalanceStrategy proxySelectorManualMultipleBalanceStrategy() const override {
        return balanceStrategyValue;
    }
    std::vector<std::int64_t> landHandlerIds() const override { return landHandlerIdsValue; }
};

} // namespace core::testing
