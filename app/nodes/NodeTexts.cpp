/*
 * Turns a row's stored configuration into the texts its cells show. A row holds a chain, one
 * outbound or neither, and the address and protocol texts test for these in that order: a chain
 * runs a per-node function over its hops and joins the results, a single node uses that function
 * directly, and neither gives an empty text. The protocol text is the protocol's name, then the
 * transport, then the security.
 */
#include "NodeTexts.h"

#include "HandlerRows.h"
#include "ProtocolKind.h"
#include "Validators.h"

#include "x/handler.pb.h"

#include <QStringList>

namespace nodes {

namespace {

const QString kHopSeparator = QStringLiteral("→");

// Takes what follows the last slash: "a/b.Foo" gives "Unknown b.Foo", a text without a slash is
// used whole, and "a/" or an empty text gives just "Unknown".
QString unknownProtocolName(std::string_view typeUrl) {
    const auto slash = typeUrl.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? typeUrl : typeUrl.substr(slash + 1);
    if (name.empty()) return QStringLiteral("Unknown");
    return QStringLiteral("Unknown ") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Plain TCP and no transport at all add nothing, so such a node shows its protocol alone or with
// the security.
QString transportSuffix(const x::TransportConfig& transport) {
    using T = x::TransportConfig;
    switch (transport.protocol_case()) {
    case T::kWebsocket: return QStringLiteral("/WS");
    case T::kGrpc: return QStringLiteral("/GRPC");
    case T::kHttp: return QStringLiteral("/HTTP");
    case T::kQuic: return QStringLiteral("/QUIC");
    case T::kKcp: return QStringLiteral("/KCP");
    case T::kSplithttp: return QStringLiteral("/XHTTP");
    case T::kHttpupgrade: return QStringLiteral("/HTTPUPGRADE");
    case T::kTcp:
    case T::PROTOCOL_NOT_SET: break;
    }
    return {};
}

QString securitySuffix(const x::TransportConfig& transport) {
    using T = x::TransportConfig;
    switch (transport.security_case()) {
    case T::kTls: return QStringLiteral("/TLS");
    case T::kReality: return QStringLiteral("/Reality");
    case T::SECURITY_NOT_SET: break;
    }
    return {};
}

// One hop gives its text without a separator, and a chain without hops gives an empty text.
template <typename Text>
QString joinHops(const x::ChainHandlerConfig& chain, Text text) {
    QStringList parts;
    parts.reserve(chain.handlers_size());
    for (const auto& hop : chain.handlers()) parts.push_back(text(hop));
    return parts.join(kHopSeparator);
}

QString addressOf(const x::OutboundHandlerConfig& outbound) { return QString::fromStdString(outbound.address()); }


} // namespace

QString protocolNameOf(std::string_view typeUrl) {
    using core_api::ProtocolKind;
    switch (core_api::protocolKindOfTypeUrl(typeUrl)) {
    case ProtocolKind::Vmess: return QStringLiteral("VMess");
    case ProtocolKind::Trojan: return QStringLiteral("Trojan");
    case ProtocolKind::Vless: return QStringLiteral("VLESS");
    case ProtocolKind::Shadowsocks: return QStringLiteral("Shadowsocks");
    case ProtocolKind::Socks: return QStringLiteral("Socks");
    case ProtocolKind::Hysteria2: return QStringLiteral("Hysteria2");
    // Direct has no name here and reads as "Unknown" with its type name.
    case ProtocolKind::Direct:
    case ProtocolKind::Unknown: break;
    }
    return unknownProtocolName(typeUrl);
}

QString transportSummary(const x::OutboundHandlerConfig& outbound) {
    return protocolNameOf(outbound.protocol().type_url()) + transportSuffix(outbound.transport()) +
           securitySuffix(outbound.transport());
}

QString nodeAddressText(const db::OutboundHandler& row) {
    // Hops show their addresses only; ports are added just for a single node.
    if (row.config.has_chain()) return joinHops(row.config.chain(), addressOf);
    if (!row.config.has_outbound()) return {};
    QString address = addressOf(row.config.outbound());
    // An IPv6 literal is bracketed, so its last group is not read as the port.
    if (address.contains(u':') && !address.startsWith(u'[')) address = QStringLiteral("[%1]").arg(address);
    const QString ports = core::portsText(row.config.outbound());
    // Address a::b with ports 443 gives "[a::b]:443"; without ports no colon is added.
    return ports.isEmpty() ? address : address + QLatin1Char(':') + ports;
}

QString nodeDisplayName(const db::OutboundHandler& row) {
    const QString tag = db::rowHandlerTag(row);
    // A tag of blanks counts as none, but a tag that is used is not trimmed here.
    return tag.trimmed().isEmpty() ? nodeAddressText(row) : tag;
}

QString nodeProtocolText(const db::OutboundHandler& row) {
    if (row.config.has_chain()) return joinHops(row.config.chain(), transportSummary);
    if (!row.config.has_outbound()) return {};
    return transportSummary(row.config.outbound());
}

QString nodeSniText(const db::OutboundHandler& row) { return row.sni(); }

bool isInvalidNode(const db::OutboundHandler& row) { return !row.config.has_outbound() && !row.config.has_chain(); }

} // namespace nodes
