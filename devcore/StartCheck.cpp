/*
 * Checks a start configuration step by step and returns the first fault as text, with an empty
 * string for success. The plain field checks come first, then the tag check that later lookups
 * rely on, then the checks for the chosen mode, and last the references between sections. Nothing
 * is changed; outside the configuration it looks only at the machine type and the driver file.
 */
#include "StartCheck.h"

#include "Controls.h"
#include "ReferenceCheck.h"

#include "x/config.pb.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <set>

namespace devcore {
namespace {

// The result points into config and lives no longer than it. Tags are already known to be unique,
// so the first match is the only one.
const x::ProxyInboundConfig* inboundTagged(const x::YxConfig& config, const std::string& tag) {
    for (const auto& inbound : config.inboundmanager().handlers())
        if (inbound.tag() == tag) return &inbound;
    return nullptr;
}

std::string checkProxyPort(const x::YxConfig& config, const char* field, std::uint32_t port,
                           const std::string& tag) {
    const auto* inbound = inboundTagged(config, tag);
    if (inbound == nullptr) return std::string("sysProxy needs an inbound tagged ") + tag;
    if (inbound->port() != port)
        return std::string("sysProxy ") + field + " " + std::to_string(port) +
               " is not the port of inbound " + tag + " (" + std::to_string(inbound->port()) + ")";
    return {};
}

// Names the driver's folder. The 64-bit ARM names must be tested before the "arm" prefix, which
// "arm64" also has: "armv7l" gives arm, "i686" falls through to x86.
std::string driverArchitecture() {
    utsname name{};
    if (::uname(&name) != 0) return "amd64";
    const std::string machine = name.machine;
    if (machine == "x86_64") return "amd64";
    if (machine == "aarch64" || machine == "arm64") return "arm64";
    if (machine.starts_with("arm")) return "arm";
    return "x86";
}

} // namespace

std::string checkStartConfig(const x::YxConfig& config, const Controls& controls) {
    const auto& grpc = config.grpc();
    if (grpc.address() != "127.0.0.1")
        return "grpc address must be 127.0.0.1, not \"" + grpc.address() + "\"";
    if (grpc.port() == 0 || grpc.port() > 65535) return "grpc port missing or invalid";
    // Equal flags mean both or neither are set, so one comparison refuses both cases.
    if (config.has_tun() == config.has_sysproxy())
        return "exactly one of tun and sysProxy must be set";

    std::set<std::string> tags;
    for (const auto& inbound : config.inboundmanager().handlers()) {
        // insert() reports false for a tag already seen; two inbounds with empty tags collide as
        // well.
        if (!tags.insert(inbound.tag()).second) return "duplicate inbound tag " + inbound.tag();
        if (inbound.port() > 65535) return "inbound " + inbound.tag() + ": invalid port";
    }

    if (config.has_tun()) {
        const auto& device = config.tun().device();
        if (device.name() != "xtun") return "tun device name must be xtun, not \"" + device.name() + "\"";
        if (controls.checkWintun()) {
            // With the path "/opt/app" on x86_64 this is "/opt/app/amd64/wintun.dll".
            const std::string driver = device.path() + "/" + driverArchitecture() + "/wintun.dll";
            if (::access(driver.c_str(), R_OK) != 0) return "wintun.dll not found: " + driver;
        }
    } else {
        const auto& proxy = config.sysproxy();
        if (auto fault = checkProxyPort(config, "httpProxyPort", proxy.httpproxyport(), "http");
            !fault.empty())
            return fault;
        if (auto fault = checkProxyPort(config, "socksProxyPort", proxy.socksproxyport(), "socks");
            !fault.empty())
            return fault;
    }

    if (controls.strictReferences()) {
        const std::string fault = checkReferences(References{
            config.router(), config.geo(), config.selectors(), config.outbound(), config.dns()});
        if (!fault.empty()) return fault;
    }
    return {};
}

} // namespace devcore
