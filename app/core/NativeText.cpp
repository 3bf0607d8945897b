/*
 * Carries data across the core library's C boundary: returned text is copied and released, and
 * input is copied into an owned buffer.
 */
#include "NativeText.h"

#include "AppError.h"

#include <cstring>
#include <limits>

namespace core {

QString takeNativeText(char* text, CoreFreeStringFn freeString) {
    if (!text) throw engine::AppError(QString::fromLatin1(kNoStatusText));
    const QString copy = QString::fromUtf8(text);
    // Must follow the copy, because text is invalid from here on.
    freeString(text);
    return copy;
}

void throwUnlessEmpty(const QString& text) {
    if (!text.isEmpty()) throw engine::AppError(text);
}

NativeInput::NativeInput(std::string_view bytes) {
    // Lengths are passed as signed 32-bit values: 2147483647 bytes still pass, one more throws
    // before the cast.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw engine::AppError(QStringLiteral("message too large for the core library"));
    m_length = static_cast<std::int32_t>(bytes.size());
    // At least one byte, so the library never gets NULL for an empty message.
    m_bytes = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(m_bytes.get(), bytes.data(), bytes.size());
}

} // namespace core
