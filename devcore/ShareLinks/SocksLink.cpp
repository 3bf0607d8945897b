#include "LinkSchemes.h"

#include "LinkError.h"
#include "LinkText.h"
#include "LinkUrl.h"

#include "x/proxy/proxy.pb.h"

namespace devcore::sharelinks {
namespace {

// "name:password" split at its first colon; a name alone has no password.
x::proxy::SocksClientConfig accountOf(std::string_view text) {
    x::proxy::SocksClientConfig socks;
    const std::size_t colon = text.find(':');
    socks.set_name(std::string(text.substr(0, colon)));
    if (colon != std::string_view::npos) socks.set_password(std::string(text.substr(colon + 1)));
    return socks;
}

// User info is plain (name:password, percent-encoded) or Base64 of name:password; text without
// a colon that does not decode to one is a name.
x::proxy::SocksClientConfig socksAccountOf(const std::optional<std::string>& userInfo) {
    if (!userInfo) return {};
    const std::string_view written = *userInfo;
    if (const std::size_t colon = written.find(':'); colon != std::string_view::npos) {
        x::proxy::SocksClientConfig socks;
        socks.set_name(decodedPart(written.substr(0, colon), "socks user name"));
        socks.set_password(decodedPart(written.substr(colon + 1), "socks password"));
        return socks;
    }
    const std::string info = decodedPart(*userInfo, "socks user info");
    const auto decoded = LinkText::fromBase64(info);
    if (decoded && decoded->find(':') != std::string::npos) {
        if (!LinkText::isUtf8(*decoded))
            throw LinkError("socks user info is not valid UTF-8 once decoded");
        return accountOf(*decoded);
    }
    return accountOf(info);
}

} // namespace

x::OutboundHandlerConfig decodeSocks(std::string_view line) {
    const LinkUrl url = LinkUrl::parse(line);
    x::OutboundHandlerConfig handler;
    handler.set_tag(url.tag);
    handler.set_address(url.authority.host);
    handler.set_port(url.authority.port ? LinkText::port(*url.authority.port) : 1080);
    handler.mutable_protocol()->PackFrom(socksAccountOf(url.userInfo));
    return handler;
}

} // namespace devcore::sharelinks
