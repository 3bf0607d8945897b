/*
 * Checks bytes for well-formed UTF-8 and offers the same test as a throwing guard. The lead byte
 * gives a sequence's length, the following bytes complete its code point, and the result is
 * range-checked; empty input is valid.
 */
#include "Utf8.h"

#include "AppError.h"

#include <cstddef>
#include <cstdint>

namespace core_api {

namespace {

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0u) == 0x80u; }

} // namespace

bool isValidUtf8(std::string_view bytes) {
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        if (lead < 0x80u) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t minimum = 0;
        if ((lead & 0xE0u) == 0xC0u) {
            length = 2;
            codePoint = lead & 0x1Fu;
            minimum = 0x80u;
        } else if ((lead & 0xF0u) == 0xE0u) {
            length = 3;
            codePoint = lead & 0x0Fu;
            minimum = 0x800u;
        } else if ((lead & 0xF8u) == 0xF0u) {
            length = 4;
            codePoint = lead & 0x07u;
            minimum = 0x10000u;
        } else {
            // Stray continuation bytes (0x80 to 0xBF) and leads from 0xF8 up end here.
            return false;
        }
        // i is below size, so the subtraction cannot wrap; a sequence cut off at the end is
        // refused before its missing bytes are read.
        if (size - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if (!isContinuation(next)) return false;
            // Each byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC, above the minimum of
            // 0x800.
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // Overlong forms, UTF-16 surrogates and values beyond Unicode are refused.
        if (codePoint < minimum || codePoint > 0x10FFFFu || (codePoint >= 0xD800u && codePoint <= 0xDFFFu))
            return false;
        i += length;
    }
    return true;
}

void requireValidUtf8(std::string_view bytes, const QString& what) {
    if (!isValidUtf8(bytes)) {
        throw engine::AppError(QStringLiteral("%1 is not valid UTF-8 text").arg(what), QStringLiteral("invalid-data"));
    }
}

} // namespace core_api
