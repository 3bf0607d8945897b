/*
 * Converts the encoded pieces of share links to and from plain text, with no state between calls.
 * The Base64 and hexadecimal decoders return nothing on bad input, port throws LinkError, and echo
 * repairs what it is given. Percent-decoding may produce arbitrary bytes, so its result still
 * needs isUtf8 or asUtf8 before it is treated as text. Both of those rest on sequenceAt, which
 * decides what one valid character is.
 */
#include "LinkText.h"

#include "LinkError.h"

#include <algorithm>

namespace devcore::sharelinks {
namespace {

int sextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    // Both alphabets are accepted at once, so one text may mix them.
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

int hexDigitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the UTF-8 sequence at `at`, or 0 when none starts there. Overlong forms,
// surrogates and code points above U+10FFFF are refused.
std::size_t sequenceAt(std::string_view text, std::size_t at) {
    // Plain char may be signed, which would make bytes from 0x80 up compare as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms, so
    // these fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would
        // be a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would
        // pass U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end of a cut-off
    // sequence.
    if (text.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

// Gathers six bits per character and emits three bytes for each four characters, then handles the
// rest by its length. "TWE=" leaves three sextets, 18 bits, from which shifts by 10 and 2 take "M"
// and "a". Empty text gives an empty string, not nothing.
std::optional<std::string> LinkText::fromBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    std::size_t sextets = 0, padding = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = sextetOf(c);
        // A digit after '=' is refused: padding may only end the text.
        if (value < 0 || padding > 0) return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        if (++sextets % 4 == 0) {
            out += static_cast<char>(bits >> 16 & 0xFF);
            out += static_cast<char>(bits >> 8 & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
        }
    }
    const std::size_t tail = sextets % 4;
    // One leftover character carries six bits, too few for a byte.
    if (tail == 1) return std::nullopt;
    // Padding may be missing, but if present it must complete the group of four: two after a tail
    // of 2, one after a tail of 3, none after a full group.
    if (padding > 0 && (padding > 2 || (tail + padding) % 4 != 0)) return std::nullopt;
    if (tail == 2) {
        out += static_cast<char>(bits >> 4 & 0xFF);
    } else if (tail == 3) {
        out += static_cast<char>(bits >> 10 & 0xFF);
        out += static_cast<char>(bits >> 2 & 0xFF);
    }
    return out;
}

std::optional<std::string> LinkText::fromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitOf(text[i]), low = hexDigitOf(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high << 4 | low);
    }
    return out;
}

// Output is not scanned again, so "%2541" becomes "%41" and not "A". A '+' stays a plus.
std::string LinkText::percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && text.size() - i > 2) {
            const int high = hexDigitOf(text[i + 1]), low = hexDigitOf(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high << 4 | low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool LinkText::isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceAt(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// A text has at most as many characters as bytes, so this limit cuts nothing off.
std::string LinkText::asUtf8(std::string_view text) { return echo(text, text.size()); }

std::string LinkText::echo(std::string_view text, std::size_t maxChars) {
    std::string out;
    out.reserve(std::min(text.size(), maxChars * 4));
    std::size_t chars = 0;
    for (std::size_t at = 0; at < text.size() && chars < maxChars; ++chars) {
        const std::size_t length = sequenceAt(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Moving on by one byte lets a valid character right after the bad byte still be
            // found.
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::uint32_t LinkText::port(std::string_view text) {
    // Five digits at most keep the value below 100000, so the sum cannot overflow. Leading zeros
    // count toward the length: "00443" is 443, "000443" is refused.
    if (text.empty() || text.size() > 5)
        throw LinkError("port \"" + std::string(text) + "\" is not 1-65535");
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            throw LinkError("port \"" + std::string(text) + "\" is not a number");
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value < 1 || value > 65535)
        throw LinkError("port " + std::to_string(value) + " is not 1-65535");
    return value;
}

std::string LinkText::lowered(std::string_view text) {
    std::string out(text);
    // Changes ASCII letters alone, so the locale has no effect and multi-byte UTF-8 stays intact.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace devcore::sharelinks
