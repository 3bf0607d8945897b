#pragma once

#include <string>

namespace x {
class YxConfig;
}

namespace devcore {

class Controls;

// What Start demands of a configuration before it binds anything (the TUN adapter is made by the
// session, which reports the system's refusal): the control listener on
// 127.0.0.1 with a port, exactly one of TUN and system proxy, the adapter named xtun, system
// proxy ports that are the http and socks inbounds, unique inbound tags; with the controls'
// switches also sound references and the adapter driver on disk. The first fault as a text,
// empty when there is none. The client certificate is checked by the caller.
std::string checkStartConfig(const x::YxConfig& config, const Controls& controls);

} // namespace devcore
