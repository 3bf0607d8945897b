#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devcore::sharelinks {

// The encodings that share links wrap their parts in.
class LinkText {
public:
    // Standard or URL-safe Base64, padded or not; whitespace (wrapped lines) is skipped.
    // Nothing when the text holds anything else or stops in the middle of a byte.
    static std::optional<std::string> fromBase64(std::string_view text);
    // Pairs of hexadecimal digits in either case; nothing for anything else or an odd length.
    static std::optional<std::string> fromHex(std::string_view text);
    // Each %XX once; a '%' without two hexadecimal digits after it stays as written.
    static std::string percentDecoded(std::string_view text);
    static bool isUtf8(std::string_view text);
    // The text as valid UTF-8: each byte that is not UTF-8 becomes U+FFFD.
    static std::string asUtf8(std::string_view text);
    // Valid UTF-8 of at most maxChars characters: each byte that is not UTF-8 becomes U+FFFD.
    static std::string echo(std::string_view text, std::size_t maxChars);
    // Decimal digits from 1 to 65535; throws LinkError naming what otherwise.
    static std::uint32_t port(std::string_view text);
    static std::string lowered(std::string_view text);
};

} // namespace devcore::sharelinks
