#include "StoreConfigSettings.h"

#include "SettingsStore.h"

namespace core {

settings::InboundMode StoreConfigSettings::inboundMode() const { return m_store.inboundMode(); }
bool StoreConfigSettings::proxyShare() const { return m_store.proxyShare(); }
QString StoreConfigSettings::proxyShareListenAddress() const { return m_store.proxyShareListenAddress(); }
int StoreConfigSettings::proxyShareListenPort() const { return m_store.proxyShareListenPort(); }
QString StoreConfigSettings::socksUdpAccociateAddress() const { return m_store.socksUdpAccociateAddress(); }
x::TunConfig::Tun46Setting StoreConfigSettings::tun46Setting() const { return m_store.tun46Setting(); }
bool StoreConfigSettings::enableSniffingTun() const { return m_store.enableSniffingTun(); }
int StoreConfigSettings::updateInterval() const { return m_store.updateInterval(); }
bool StoreConfigSettings::autoUpdate() const { return m_store.autoUpdate(); }
settings::RoutingMode StoreConfigSettings::routingMode() const { return m_store.routingMode(); }
bool StoreConfigSettings::fakeDns() const { return m_store.fakeDns(); }
settings::ProxySelectorMode StoreConfigSettings::proxySelectorMode() const { return m_store.proxySelectorMode(); }
x::SelectorConfig StoreConfigSettings::manualSelectorConfig() const { return m_store.manualSelectorConfig(); }

} // namespace core
