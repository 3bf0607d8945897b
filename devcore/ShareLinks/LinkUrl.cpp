/*
 * Splits a share link into scheme, tag, query, user info, host and port. LinkUrl::parse cuts the
 * raw line first and decodes the pieces afterwards, so a percent-encoded separator stays data.
 * User info and port are left as written for the scheme's decoder to interpret. Bad text throws
 * LinkError, except in the tag, where it is repaired.
 */
#include "LinkUrl.h"

#include "LinkError.h"
#include "LinkText.h"

#include <arpa/inet.h>

namespace devcore::sharelinks {
namespace {

constexpr std::string_view kNotInHosts = "/\\?#@[]<>\"'`{}|^%";

// Bytes from 0x80 up pass, which admits UTF-8 host names; as signed chars they would fall below
// 0x20 and be refused.
bool isForbiddenInHost(unsigned char c) {
    return c <= 0x20 || c == 0x7F ||
           kNotInHosts.find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::string decodedPart(std::string_view text, std::string_view what) {
    std::string decoded = LinkText::percentDecoded(text);
    // Checked after decoding, because "%FF" is plain ASCII until then.
    if (!LinkText::isUtf8(decoded)) throw LinkError(std::string(what) + " is not valid UTF-8");
    return decoded;
}

std::string decodedName(std::string_view text) { return LinkText::asUtf8(LinkText::percentDecoded(text)); }

std::string checkedHost(std::string_view text) {
    const bool bracketed = text.size() >= 2 && text.front() == '[' && text.back() == ']';
    if (bracketed) text = text.substr(1, text.size() - 2);
    if (text.empty()) throw LinkError("no host");
    // Brackets or a colon commit the text to being IPv6, so "[example]" is refused. The address is
    // returned without its brackets.
    if (bracketed || text.find(':') != std::string_view::npos) {
        in6_addr address{};
        const std::string v6(text);
        // inet_pton stops at a NUL and would judge only the part before it.
        if (v6.find('\0') != std::string::npos || inet_pton(AF_INET6, v6.c_str(), &address) != 1)
            throw LinkError("\"" + v6 + "\" is not an IPv6 address");
        return v6;
    }
    for (const char c : text)
        if (isForbiddenInHost(static_cast<unsigned char>(c)))
            throw LinkError("host \"" + std::string(text) + "\" holds a character no host has");
    if (!LinkText::isUtf8(text)) throw LinkError("host is not valid UTF-8");
    return std::string(text);
}

HostAndPort splitAuthority(std::string_view text) {
    HostAndPort out;
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            throw LinkError("IPv6 address without its closing bracket");
        out.host = checkedHost(text.substr(0, close + 1));
        rest = text.substr(close + 1);
    } else {
        const std::size_t colon = text.find(':');
        // With two colons and no brackets, the last group could not be told from a port.
        if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos)
            throw LinkError("an IPv6 address needs brackets");
        out.host = checkedHost(decodedPart(text.substr(0, colon), "the host"));
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (!rest.empty()) {
        if (rest.front() != ':') throw LinkError("text after the host");
        // Kept as text because it may be a list of ports; a colon with nothing after it gives an
        // empty port, not a missing one.
        out.port = std::string(rest.substr(1));
    }
    return out;
}

LinkParams queryParams(std::string_view text) {
    LinkParams params;
    while (!text.empty()) {
        const std::size_t end = text.find('&');
        const std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (item.empty()) continue;
        // Only the first '=' separates, so "k=a=b" has the value "a=b". A name without '=' gets an
        // empty value.
        const std::size_t equals = item.find('=');
        std::string name = decodedPart(item.substr(0, equals), "a parameter name");
        std::string value = equals == std::string_view::npos
            ? std::string()
            : decodedPart(item.substr(equals + 1), "parameter " + name);
        params.emplace(std::move(name), std::move(value));
    }
    return params;
}

LinkUrl LinkUrl::parse(std::string_view line) {
    const std::size_t separator = line.find("://");
    if (separator == std::string_view::npos) throw LinkError("not a link");
    LinkUrl url;
    url.scheme = LinkText::lowered(line.substr(0, separator));
    std::string_view rest = line.substr(separator + 3);
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.tag = decodedName(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        // Removing the query before looking for '@' keeps one inside a parameter from being taken
        // for the end of the user info.
        url.query = queryParams(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    // User info may hold '/' (Base64) or an '@' of a password: the host follows the last '@'.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        url.userInfo = std::string(rest.substr(0, at));
        rest = rest.substr(at + 1);
    }
    // The path is dropped, and only after the user info is gone, whose own '/' would otherwise end
    // the host early.
    url.authority = splitAuthority(rest.substr(0, rest.find('/')));
    return url;
}

std::string LinkUrl::param(std::string_view name, std::string_view fallback) const {
    const auto it = query.find(name);
    // A parameter present with an empty value returns that empty value; the fallback is for an
    // absent name.
    return it == query.end() ? std::string(fallback) : it->second;
}

} // namespace devcore::sharelinks
