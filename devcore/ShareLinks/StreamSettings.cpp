/*
 * Builds the transport part of a node from named link parameters, which may come from a URL query
 * or from a VMess object. transportOf fills one message in two steps: the protocol chosen by
 * "type", then the security layer, for which the scheme supplies a default. The parameters are
 * only read, and names that are not looked up have no effect. An unknown transport, security or
 * flag value throws LinkError instead of falling back to a default.
 */
#include "StreamSettings.h"

#include "LinkError.h"
#include "LinkText.h"
#include "PacketHeader.h"

#include <algorithm>
#include <vector>

namespace devcore::sharelinks {
namespace {

// An absent parameter and an empty one both give an empty string, so "type=" is treated just like
// no type at all.
std::string paramOf(const LinkParams& params, std::string_view name) {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// TCP's HTTP disguise needs request and response settings no link gives, and HTTP/2 has no
// header type: a node without them would reach the server in a form it does not expect.
void requirePlainHeader(const LinkParams& params, const std::string& transport) {
    const std::string header = LinkText::lowered(paramOf(params, "headerType"));
    if (!header.empty() && header != "none")
        throw LinkError(transport + " header type \"" + header + "\" is not supported");
}

// Empty items are dropped and spaces are kept: "h2,,http/1.1" gives "h2" and "http/1.1", and an
// empty text gives an empty list.
std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> items;
    for (std::size_t start = 0; start <= text.size();) {
        // With no comma left, min turns npos into the text's size, so the last item runs to the
        // end and start passes the size, which ends the loop. For "a,b" the commas are 1 and 3,
        // and start goes 0, 2, 4.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// This is QUIC's own packet encryption, separate from the "security" parameter that setSecurity
// reads.
x::transport::protocols::quic::QuicSecurityType quicSecurityOf(const LinkParams& params) {
    using x::transport::protocols::quic::QuicSecurityType;
    const std::string security = LinkText::lowered(paramOf(params, "quicSecurity"));
    if (security.empty() || security == "none") return QuicSecurityType::NONE;
    if (security == "aes-128-gcm") return QuicSecurityType::AES128_GCM;
    if (security == "chacha20-poly1305") return QuicSecurityType::CHACHA20_POLY1305;
    throw LinkError("quic security \"" + security + "\" is not supported");
}

void setProtocol(x::TransportConfig& transport, const LinkParams& params) {
    std::string type = LinkText::lowered(paramOf(params, "type"));
    if (type.empty()) type = "tcp";
    const std::string path = paramOf(params, "path");
    const std::string host = paramOf(params, "host");
    if (type == "tcp" || type == "raw") {
        requirePlainHeader(params, type);
        // The call matters although its result is unused: it marks the TCP settings as present,
        // with all their defaults.
        transport.mutable_tcp();
    } else if (type == "kcp" || type == "mkcp") {
        auto* kcp = transport.mutable_kcp();
        kcp->set_seed(paramOf(params, "seed"));
        // The header field is touched only when there is a message to store, because the mutable
        // accessor alone would mark it as present.
        if (auto header = packetHeaderOf(type, paramOf(params, "headerType"))) *kcp->mutable_headerconfig() = *header;
    } else if (type == "http" || type == "h2") {
        requirePlainHeader(params, type);
        auto* http = transport.mutable_http();
        // The loop keeps the temporary list alive until it ends, so its items can be moved out.
        for (std::string& name : commaList(host)) http->add_host(std::move(name));
        http->set_path(path);
    } else if (type == "quic") {
        auto* quic = transport.mutable_quic();
        quic->set_security(quicSecurityOf(params));
        quic->set_key(paramOf(params, "key"));
        if (auto header = packetHeaderOf(type, paramOf(params, "headerType"))) *quic->mutable_header() = *header;
    } else if (type == "ws" || type == "websocket") {
        transport.mutable_websocket()->set_path(path);
        transport.mutable_websocket()->set_host(host);
    } else if (type == "httpupgrade") {
        auto* settings = transport.mutable_httpupgrade()->mutable_config();
        settings->set_path(path);
        settings->set_host(host);
    } else if (type == "grpc" || type == "gun") {
        auto* grpc = transport.mutable_grpc();
        grpc->set_servicename(paramOf(params, "serviceName"));
        grpc->set_authority(paramOf(params, "authority"));
        // Any other mode, or none, leaves multi mode off without an error.
        grpc->set_multimode(LinkText::lowered(paramOf(params, "mode")) == "multi");
    } else if (type == "xhttp" || type == "splithttp") {
        auto* split = transport.mutable_splithttp();
        split->set_path(path);
        split->set_host(host);
        split->set_mode(paramOf(params, "mode"));
    } else {
        throw LinkError("transport \"" + type + "\" is not supported");
    }
}

void setSecurity(x::TransportConfig& transport, const LinkParams& params,
                 std::string_view defaultSecurity) {
    std::string security = LinkText::lowered(paramOf(params, "security"));
    // The default applies only when the link says nothing. An explicit "none" overrides it, so a
    // Trojan link with security=none gets no TLS.
    if (security.empty()) security = defaultSecurity;
    // "peer" is an older name of the server name in Trojan links.
    std::string sni = paramOf(params, "sni");
    if (sni.empty()) sni = paramOf(params, "peer");
    // Neither security message is created here, and the server name just read is dropped.
    if (security == "none") return;
    if (security == "tls") {
        auto* tls = transport.mutable_tls();
        tls->set_servername(sni);
        for (std::string& protocol : commaList(paramOf(params, "alpn"))) tls->add_nextprotocol(std::move(protocol));
        tls->set_imitate(paramOf(params, "fp"));
        // Either name turns the flag on. The second is read only when the first is off, so a
        // malformed "insecure" throws only in that case.
        tls->set_allowinsecure(flagOf(params, "allowInsecure") || flagOf(params, "insecure"));
    } else if (security == "reality") {
        auto* reality = transport.mutable_reality();
        reality->set_pbk(paramOf(params, "pbk"));
        // A REALITY client cannot complete its handshake without the server's public key, so the
        // link fails here rather than at connection time.
        if (reality->pbk().empty()) throw LinkError("reality without a public key (pbk)");
        reality->set_servername(sni);
        reality->set_fingerprint(paramOf(params, "fp"));
        reality->set_sid(paramOf(params, "sid"));
        reality->set_spiderx(paramOf(params, "spx"));
    } else {
        throw LinkError("security \"" + security + "\" is not supported");
    }
}

} // namespace

// The protocol step runs first, so a link with both a bad transport and a bad security reports the
// transport.
x::TransportConfig transportOf(const LinkParams& params, std::string_view defaultSecurity) {
    x::TransportConfig transport;
    setProtocol(transport, params);
    setSecurity(transport, params, defaultSecurity);
    return transport;
}

// Empty counts as false, so callers need not test for presence. JSON booleans fit as well, since
// vmessText writes them as "1" and "0"; a value such as "yes" throws.
bool flagOf(const LinkParams& params, std::string_view name) {
    const std::string value = LinkText::lowered(paramOf(params, name));
    if (value == "1" || value == "true") return true;
    if (value.empty() || value == "0" || value == "false") return false;
    throw LinkError(std::string(name) + " \"" + value + "\" is neither 0 nor 1");
}

} // namespace devcore::sharelinks
