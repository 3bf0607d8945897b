/*
 * Decodes VLESS, Trojan and URL-form VMess links. Each decoder parses the line, fills its own
 * protocol message from the user info and query, has urlNodeOf build the handler with address,
 * port and transport, and packs its message into that handler last.
 */
#include "LinkSchemes.h"

#include "LinkError.h"
#include "LinkText.h"
#include "LinkUrl.h"
#include "StreamSettings.h"

#include "x/proxy/proxy.pb.h"

namespace devcore::sharelinks {
namespace {

// The parts VLESS and Trojan links share: host, port, name, transport and security.
x::OutboundHandlerConfig urlNodeOf(const LinkUrl& url, std::optional<std::uint32_t> defaultPort,
                                   std::string_view defaultSecurity) {
    x::OutboundHandlerConfig handler;
    handler.set_tag(url.tag);
    handler.set_address(url.authority.host);
    // The default port is used only when the authority has no port at all; one that is written
    // goes through LinkText::port.
    if (url.authority.port) handler.set_port(LinkText::port(*url.authority.port));
    else if (defaultPort) handler.set_port(*defaultPort);
    else throw LinkError(url.scheme + " link without a port");
    *handler.mutable_transport() = transportOf(url.query, defaultSecurity);
    return handler;
}

// The user info is decoded whole, not split at a colon, so a Trojan password may contain one.
// Absent and empty both throw, and what completes the message, as in "vless link without a user
// id".
std::string userInfoOf(const LinkUrl& url, const char* what) {
    std::string text = url.userInfo ? decodedPart(*url.userInfo, what) : std::string();
    if (text.empty()) throw LinkError(url.scheme + " link without " + what);
    return text;
}

} // namespace

x::OutboundHandlerConfig decodeVless(std::string_view line) {
    const LinkUrl url = LinkUrl::parse(line);
    x::proxy::VlessClientConfig vless;
    vless.set_id(userInfoOf(url, "a user id"));
    vless.set_flow(url.param("flow"));
    vless.set_encryption(url.param("encryption"));
    if (vless.encryption().empty()) vless.set_encryption("none");
    x::OutboundHandlerConfig handler = urlNodeOf(url, std::nullopt, "none");
    handler.mutable_protocol()->PackFrom(vless);
    return handler;
}

// decodeVmess hands a line over when an '@' follows "://", a character that Base64 never contains.
x::OutboundHandlerConfig decodeVmessUrl(std::string_view line) {
    const LinkUrl url = LinkUrl::parse(line);
    x::proxy::VmessClientConfig vmess;
    vmess.set_id(userInfoOf(url, "a user id"));
    // Without an encryption parameter the empty string selects AUTO.
    vmess.set_security(vmessSecurityOf(url.param("encryption")));
    // A flow is VLESS's alone: a VMess node cannot carry one.
    if (!url.param("flow").empty()) throw LinkError("vmess link with a flow, which VMess nodes do not have");
    x::OutboundHandlerConfig handler = urlNodeOf(url, std::nullopt, "none");
    handler.mutable_protocol()->PackFrom(vmess);
    return handler;
}

// Trojan runs over TLS unless the link says otherwise, on 443 unless it names a port.
x::OutboundHandlerConfig decodeTrojan(std::string_view line) {
    const LinkUrl url = LinkUrl::parse(line);
    x::proxy::TrojanClientConfig trojan;
    trojan.set_password(userInfoOf(url, "a password"));
    x::OutboundHandlerConfig handler = urlNodeOf(url, 443, "tls");
    handler.mutable_protocol()->PackFrom(trojan);
    return handler;
}

} // namespace devcore::sharelinks
