/*
 * Decodes Shadowsocks links into outbound handlers. An '@' before the name decides the form: with
 * one, the line is parsed as a URL and its user info decoded; without one, the body is taken as a
 * single Base64 block. Both paths refuse plugins, split the credentials in the same way and end in
 * one shared builder.
 */
#include "LinkSchemes.h"

#include "LinkError.h"
#include "LinkText.h"
#include "LinkUrl.h"

#include "x/proxy/proxy.pb.h"

namespace devcore::sharelinks {
namespace {

using Cipher = x::proxy::ShadowsocksClientConfig;

// Only the methods the cipher enumeration names: any other (2022 ciphers, stream ciphers)
// must fail rather than become the enumeration's first value.
Cipher::CipherType cipherOf(const std::string& method) {
    // Lowered for the comparison only; the error below quotes the method as the link wrote it.
    const std::string name = LinkText::lowered(method);
    if (name == "aes-128-gcm") return Cipher::AES_128_GCM;
    if (name == "aes-256-gcm") return Cipher::AES_256_GCM;
    if (name == "chacha20-poly1305" || name == "chacha20-ietf-poly1305")
        return Cipher::CHACHA20_POLY1305;
    if (name == "none" || name == "plain") return Cipher::NONE;
    throw LinkError("shadowsocks method \"" + method + "\" is not supported");
}

// "method:password"; the password may hold further colons.
Cipher credentialsOf(std::string_view text) {
    // The first colon splits: "aes-128-gcm:a:b" gives the method "aes-128-gcm" and the password
    // "a:b".
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        throw LinkError("shadowsocks user info is not method:password");
    Cipher config;
    config.set_ciphertype(cipherOf(std::string(text.substr(0, colon))));
    config.set_password(std::string(text.substr(colon + 1)));
    return config;
}

std::string base64Text(std::string_view text, const char* what) {
    const auto decoded = LinkText::fromBase64(text);
    if (!decoded) throw LinkError(std::string(what) + " is not Base64");
    // The check made on the whole line saw only Base64 letters, so the decoded bytes need their
    // own.
    if (!LinkText::isUtf8(*decoded))
        throw LinkError(std::string(what) + " is not valid UTF-8 once decoded");
    return *decoded;
}

// A node built here holds only a cipher and a password, so a named plugin fails the link instead
// of being dropped silently. An empty value counts as no plugin.
void rejectPlugin(const LinkParams& query) {
    if (const auto it = query.find("plugin"); it != query.end() && !it->second.empty())
        throw LinkError("shadowsocks plugin \"" + it->second + "\" is not supported");
}

x::OutboundHandlerConfig shadowsocksNodeOf(std::string tag, const HostAndPort& authority,
                                           const Cipher& config) {
    // The port is optional in the parsed authority because other schemes have a default; this one
    // has none.
    if (!authority.port) throw LinkError("shadowsocks link without a port");
    x::OutboundHandlerConfig handler;
    handler.set_tag(std::move(tag));
    handler.set_address(authority.host);
    handler.set_port(LinkText::port(*authority.port));
    handler.mutable_protocol()->PackFrom(config);
    return handler;
}

// ss://Base64(method:password@host:port)#name: nothing inside is percent-encoded.
x::OutboundHandlerConfig legacyNodeOf(std::string_view line) {
    // The line must contain "://". decoderOf finds it before it picks this decoder.
    std::string_view body = line.substr(line.find("://") + 3);
    std::string tag;
    // The name is cut off before the query is looked for, so a '?' inside a name stays there:
    // "#a?b" is the name "a?b".
    if (const std::size_t hash = body.find('#'); hash != std::string_view::npos) {
        tag = decodedName(body.substr(hash + 1));
        body = body.substr(0, hash);
    }
    if (const std::size_t question = body.find('?'); question != std::string_view::npos) {
        rejectPlugin(queryParams(body.substr(question + 1)));
        body = body.substr(0, question);
    }
    const std::string decoded = base64Text(body, "shadowsocks link");
    // A password may contain '@' but a host may not, so the last one splits: "none:p@q@h:1" gives
    // the password "p@q" and the host "h".
    const std::size_t at = decoded.rfind('@');
    if (at == std::string::npos) throw LinkError("shadowsocks link without a host");
    const Cipher config = credentialsOf(std::string_view(decoded).substr(0, at));
    const HostAndPort authority = splitAuthority(std::string_view(decoded).substr(at + 1));
    return shadowsocksNodeOf(std::move(tag), authority, config);
}

} // namespace

// SIP002 (ss://userinfo@host:port/?plugin=...#name, the user info Base64 or, for newer
// methods, percent-encoded) or the older form that is Base64 up to the name.
x::OutboundHandlerConfig decodeShadowsocks(std::string_view line) {
    // Only the part before '#' is searched, or a Base64 link named "me@home" would be taken for a
    // URL. Without a '#' this is the whole line.
    const std::string_view beforeName = line.substr(0, line.find('#'));
    if (beforeName.find('@') == std::string_view::npos) return legacyNodeOf(line);

    const LinkUrl url = LinkUrl::parse(line);
    rejectPlugin(url.query);
    const std::string info = decodedPart(url.userInfo.value_or(""), "shadowsocks user info");
    // Base64 has no colon in its alphabet, so a colon here means plain credentials. The
    // percent-decoding above comes first so that padding written as "%3D" is "=" again. The
    // temporary string lives until the call ends, and credentialsOf copies what it keeps.
    const Cipher config = credentialsOf(
        info.find(':') != std::string::npos ? info : base64Text(info, "shadowsocks user info"));
    return shadowsocksNodeOf(url.tag, url.authority, config);
}

} // namespace devcore::sharelinks
