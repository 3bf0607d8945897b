/*
 * Builds a flag by mapping each ASCII letter to its regional-indicator character.
 */
#include "CountryFlagText.h"

namespace servers {

QString countryFlagEmoji(const std::optional<QString>& countryCode) {
    if (!countryCode || countryCode->size() != 2) return {};
    QString flag;
    for (const QChar letter : *countryCode) {
        const char16_t upper = letter.toUpper().unicode();
        if (upper < u'A' || upper > u'Z') return {};
        // For d, the offset 3 gives U+1F1E9, which takes two UTF-16 units.
        const char32_t indicator = U'\U0001F1E6' + (upper - u'A');
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

} // namespace servers
