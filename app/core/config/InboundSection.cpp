#include "InboundSection.h"

#include "AnyPacking.h"
#include "AppError.h"
#include "CheckedInt.h"

#include "x/proxy/proxy.pb.h"

namespace core {

namespace {

constexpr char kLoopback[] = "127.0.0.1";

void addLocalInbound(x::InboundManagerConfig& inbounds, const char* tag, int port,
                     const google::protobuf::Message& protocol) {
    auto* inbound = inbounds.add_handlers();
    inbound->set_address(kLoopback);
    inbound->set_tag(tag);
    inbound->set_port(core_api::toUint32(*inbound, x::ProxyInboundConfig::kPortFieldNumber, port));
    *inbound->mutable_protocol() = core_api::pack(protocol);
}

const x::ProxyInboundConfig& firstTagged(const x::InboundManagerConfig& inbounds, const std::string& tag) {
    for (const auto& inbound : inbounds.handlers()) {
        if (inbound.tag() == tag) return inbound;
    }
    throw engine::AppError(QStringLiteral("No inbound tagged %1").arg(QString::fromStdString(tag)));
}

} // namespace

x::InboundManagerConfig buildInboundSection(const InboundInputs& inputs, std::optional<LocalProxyPorts> ports) {
    x::InboundManagerConfig inbounds;
    if (inputs.inboundMode == settings::InboundMode::systemProxy) {
        if (!ports) throw engine::AppError(QStringLiteral("System proxy inbounds need their ports"));
        x::proxy::SocksServerConfig socks;
        socks.set_udpenabled(true);
        addLocalInbound(inbounds, "socks", ports->socks, socks);
        addLocalInbound(inbounds, "http", ports->http, x::proxy::HttpServerConfig());
    }
    if (inputs.proxyShare) {
        auto* share = inbounds.add_handlers();
        share->set_address(inputs.proxyShareListenAddress.toStdString());
        share->set_port(
            core_api::toUint32(*share, x::ProxyInboundConfig::kPortFieldNumber, inputs.proxyShareListenPort));
        share->set_tag("proxyShare");
        x::proxy::SocksServerConfig socks;
        socks.set_address(inputs.socksUdpAccociateAddress.toStdString());
        socks.set_udpenabled(true);
        *share->add_protocols() = core_api::pack(socks);
        *share->add_protocols() = core_api::pack(x::proxy::HttpServerConfig());
    }
    return inbounds;
}

std::optional<x::SysProxyConfig> buildSysProxySection(settings::InboundMode mode, const x::InboundManagerConfig& inbounds) {
    if (mode != settings::InboundMode::systemProxy) return std::nullopt;
    const auto& http = firstTagged(inbounds, "http");
    const auto& socks = firstTagged(inbounds, "socks");
    x::SysProxyConfig proxy;
    proxy.set_httpproxyaddress(kLoopback);
    proxy.set_httpproxyport(http.port());
    proxy.set_socksproxyaddress(kLoopback);
    proxy.set_socksproxyport(socks.port());
    return proxy;
}

} // namespace core
