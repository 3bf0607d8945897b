/*
 * Builds four client nodes for one deployed server, all sharing its UUID as their credential. Each
 * protocol fills its own config and ports, and node() then adds the tag and address, packs the
 * protocol and wraps the result as a new row. VMess and Shadowsocks use the deployment's port
 * lists, while Hysteria and VLESS share one TLS port.
 */
#include "DeployNodes.h"

#include "AnyPacking.h"
#include "Validators.h"

#include "x/proxy/proxy.pb.h"

#include <QStringList>

namespace servers {
namespace {

constexpr int kTlsPort = 443;

x::common::net::PortRange singlePort(int port) {
    x::common::net::PortRange range;
    range.set_from(static_cast<std::uint32_t>(port));
    range.set_to(static_cast<std::uint32_t>(port));
    return range;
}

void setPorts(x::OutboundHandlerConfig& outbound, const QList<int>& ports) {
    QStringList texts;
    for (const int port : ports) texts.append(QString::number(port));
    // The ports go through the shared parser as text such as "2000,3000"; if it rejects the text,
    // the outbound gets no ports.
    const auto ranges = core::parsePortRanges(texts.join(QLatin1Char(',')));
    if (!ranges) return;
    for (const auto& range : *ranges) *outbound.add_ports() = range;
}

x::tls::TlsConfig pinnedTls(const DeployedInbounds& inbounds) {
    x::tls::TlsConfig tls;
    tls.set_servername(inbounds.domain.toStdString());
    tls.set_allowinsecure(true);
    // The hash is passed on as raw bytes, not as hex text.
    tls.add_pinnedpeercertificatechainsha256(inbounds.certHash.toStdString());
    return tls;
}

// The outbound is taken by value, so the caller's copy stays free of this node's tag, address and
// protocol.
db::OutboundHandler node(const QString& tag, const QString& address, x::OutboundHandlerConfig outbound,
                         const google::protobuf::Message& protocol) {
    outbound.set_tag(tag.toStdString());
    outbound.set_address(address.toStdString());
    *outbound.mutable_protocol() = core_api::pack(protocol);
    x::HandlerConfig config;
    *config.mutable_outbound() = std::move(outbound);
    return db::newOutboundHandler(std::move(config));
}

} // namespace

QList<db::OutboundHandler> deployedNodes(const QString& serverName, const QString& address,
                                         const DeployedInbounds& inbounds) {
    const std::string uuid = inbounds.uuid.toStdString();
    QList<db::OutboundHandler> nodes;

    x::OutboundHandlerConfig vmessPorts;
    setPorts(vmessPorts, inbounds.vmessPorts);
    x::proxy::VmessClientConfig vmess;
    vmess.set_id(uuid);
    nodes.append(node(serverName + QStringLiteral(" vmess"), address, vmessPorts, vmess));

    x::OutboundHandlerConfig ssPorts;
    setPorts(ssPorts, inbounds.shadowsocksPorts);
    x::proxy::ShadowsocksClientConfig shadowsocks;
    shadowsocks.set_password(uuid);
    shadowsocks.set_ciphertype(x::proxy::ShadowsocksClientConfig::CHACHA20_POLY1305);
    nodes.append(node(serverName + QStringLiteral(" ss"), address, ssPorts, shadowsocks));

    x::OutboundHandlerConfig tlsPort;
    *tlsPort.add_ports() = singlePort(kTlsPort);
    x::proxy::Hysteria2ClientConfig hysteria;
    // Hysteria carries its TLS settings in the protocol config, whereas VLESS below has them in
    // the transport.
    hysteria.set_auth(uuid);
    *hysteria.mutable_tlsconfig() = pinnedTls(inbounds);
    nodes.append(node(serverName + QStringLiteral(" hysteria"), address, tlsPort, hysteria));

    // Starts from the same port settings, which node() left untouched.
    x::OutboundHandlerConfig vlessOutbound = tlsPort;
    *vlessOutbound.mutable_transport()->mutable_tls() = pinnedTls(inbounds);
    x::proxy::VlessClientConfig vless;
    vless.set_id(uuid);
    vless.set_flow("xtls-rprx-vision");
    // VLESS does not encrypt by itself; the TLS transport does that.
    vless.set_encryption("none");
    nodes.append(node(serverName + QStringLiteral(" vless"), address, vlessOutbound, vless));
    return nodes;
}

} // namespace servers
