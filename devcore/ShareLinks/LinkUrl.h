#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace devcore::sharelinks {

// Parameters of a link by name: a query's, or a VMess object's in the same terms.
using LinkParams = std::map<std::string, std::string, std::less<>>;

// Percent-decoded once; throws LinkError when the result is not UTF-8.
std::string decodedPart(std::string_view text, std::string_view what);
// A node's name, percent-decoded once. Names written in another encoding (GBK by many
// providers) are kept as best they can be: each byte that is not UTF-8 becomes U+FFFD.
std::string decodedName(std::string_view text);

// A host name or address as a node holds it: an IPv6 address without its brackets.
// Throws LinkError for an empty host, one with characters no host has, or a bad IPv6 address.
std::string checkedHost(std::string_view text);

// name=value pairs joined by '&', each side decoded; of a repeated name the first counts.
LinkParams queryParams(std::string_view text);

struct HostAndPort {
    std::string host;                // checked, without brackets
    std::optional<std::string> port; // as written; nothing when no ':' follows the host
};

// "host", "host:port", "[v6]" or "[v6]:port"; throws LinkError otherwise.
HostAndPort splitAuthority(std::string_view text);

// A link of the URL form scheme://[userinfo@]host[:port][/path][?query][#name]. The path is
// not used by any scheme here and is dropped.
struct LinkUrl {
    std::string scheme;                   // lower case
    std::optional<std::string> userInfo;  // as written: each scheme splits it before decoding
    HostAndPort authority;
    LinkParams query;                     // decoded; of a repeated name the first counts
    std::string tag;                      // the fragment, decoded

    // Throws LinkError when the line is no such link.
    static LinkUrl parse(std::string_view line);
    // The query value, or the fallback when the link has none.
    std::string param(std::string_view name, std::string_view fallback = {}) const;
};

} // namespace devcore::sharelinks
