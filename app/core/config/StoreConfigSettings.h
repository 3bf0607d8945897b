#pragma once

#include "CoreConfigSettings.h"

namespace settings {
class SettingsStore;
} // namespace settings

namespace core {

// The builder's preferences, read from the application's settings store.
class StoreConfigSettings final : public CoreConfigSettings {
public:
    explicit StoreConfigSettings(const settings::SettingsStore& store) : m_store(store) {}

    settings::InboundMode inboundMode() const override;
    bool proxyShare() const override;
    QString proxyShareListenAddress() const override;
    int proxyShareListenPort() const override;
    QString socksUdpAccociateAddress() const override;
    x::TunConfig::Tun46Setting tun46Setting() const override;
    bool enableSniffingTun() const override;
    int updateInterval() const override;
    bool autoUpdate() const override;
    settings::RoutingMode routingMode() const override;
    bool fakeDns() const override;
    settings::ProxySelectorMode proxySelectorMode() const override;
    x::SelectorConfig manualSelectorConfig() const override;

private:
    const settings::SettingsStore& m_store;
};

} // namespace core
