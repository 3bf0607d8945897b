#include "LinkSchemes.h"

#include "LinkError.h"
#include "LinkText.h"
#include "LinkUrl.h"
#include "StreamSettings.h"

#include "x/proxy/proxy.pb.h"

namespace devcore::sharelinks {
namespace {

constexpr std::size_t kSha256Bytes = 32;

// "443", or a list such as "443,5000-6000" whose pieces are ports or inclusive ranges.
void setPorts(x::OutboundHandlerConfig& handler, const std::string& text) {
    // A lone port goes in the port field and a list goes in the ranges, so a handler gets one form
    // or the other.
    if (text.find_first_of(",-") == std::string::npos) {
        handler.set_port(LinkText::port(text));
        return;
    }
    std::string_view rest = text;
    while (true) {
        // With "443,5000-6000" the first pass adds 443 to 443 and the second 5000 to 6000. An
        // empty piece, as after a trailing comma, is refused by LinkText::port.
        const std::size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        const std::size_t dash = piece.find('-');
        auto* range = handler.add_ports();
        range->set_from(LinkText::port(piece.substr(0, dash)));
        range->set_to(dash == std::string_view::npos ? range->from()
                                                     : LinkText::port(piece.substr(dash + 1)));
        if (range->to() < range->from())
            throw LinkError("port range \"" + std::string(piece) + "\" runs backwards");
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
}

// A SHA-256 digest in hexadecimal, its bytes optionally separated by colons.
std::string digestOf(const std::string& text) {
    std::string digits;
    for (const char c : text)
        if (c != ':') digits += c;
    const auto bytes = LinkText::fromHex(digits);
    // 32 bytes are 64 digits once the colons are gone; fromHex has already refused an odd count.
    if (!bytes || bytes->size() != kSha256Bytes)
        throw LinkError("pinSHA256 is not a SHA-256 digest in hexadecimal");
    return *bytes;
}

} // namespace

// hysteria2://[auth@]host[:ports]/?obfs=salamander&obfs-password=..&sni=..&insecure=1
//     &pinSHA256=..#name
x::OutboundHandlerConfig decodeHysteria2(std::string_view line) {
    const LinkUrl url = LinkUrl::parse(line);
    x::proxy::Hysteria2ClientConfig hysteria;
    // A "user:password" pair is one auth text to the server: it is not split.
    if (url.userInfo) hysteria.set_auth(decodedPart(*url.userInfo, "hysteria2 auth"));
    auto* tls = hysteria.mutable_tlsconfig();
    tls->set_servername(url.param("sni"));
    tls->set_allowinsecure(flagOf(url.query, "insecure"));
    if (const std::string pin = url.param("pinSHA256"); !pin.empty())
        tls->add_pinnedpeercertificatechainsha256(digestOf(pin));

    const std::string obfs = LinkText::lowered(url.param("obfs"));
    if (obfs == "salamander") {
        const std::string password = url.param("obfs-password");
        if (password.empty()) throw LinkError("salamander obfuscation without a password");
        hysteria.mutable_obfs()->mutable_salamander()->set_password(password);
    } else if (!obfs.empty() && obfs != "none") {
        // Ignoring an unknown method would yield a handler that connects differently from what the
        // link describes.
        throw LinkError("hysteria2 obfuscation \"" + obfs + "\" is not supported");
    }

    x::OutboundHandlerConfig handler;
    handler.set_tag(url.tag);
    handler.set_address(url.authority.host);
    // A missing port means 443, but a bare colon after the host gives an empty text, which throws.
    setPorts(handler, url.authority.port.value_or("443"));
    // PackFrom serializes the config as it stands, so it has to follow the last change to it.
    handler.mutable_protocol()->PackFrom(hysteria);
    return handler;
}

} // namespace devcore::sharelinks
