#include "TunSection.h"

namespace core {

x::TunConfig buildTunSection(const TunInputs& inputs) {
    x::TunConfig tun;
    tun.set_tag("tun");
    tun.set_mode(x::TunConfig::MODE_SYSTEM);
    tun.set_shouldbinddevice(true);
    auto* device = tun.mutable_device();
    device->set_cidr4("172.23.27.1/24");
    device->set_cidr6("fc20::1/120");
    device->set_name("xtun");
    device->set_mtu(1500);
    device->set_path(inputs.wintunBinDirectory.toStdString());
    device->add_dns4("172.23.27.2");
    device->add_dns6("fc20::2");
    device->add_routes4("0.0.0.0/0");
    device->add_routes6("::/0");
    tun.set_tun46setting(inputs.tun46Setting);
    tun.set_defaultnichasglobalipv6(inputs.defaultNicHasGlobalIpv6);
    return tun;
}

} // namespace core
