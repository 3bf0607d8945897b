/*
 * Pure text checks for form fields, without state. Each one tests the text exactly as typed, so
 * surrounding spaces make it fail.
 */
#include "FieldChecks.h"

#include "FormTexts.h"

namespace nodes {
namespace {

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

bool isValidUuid(const QString& text) {
    if (text == QLatin1String("00000000-0000-0000-0000-000000000000")) return true;
    if (text.size() != 36) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') return false;
        } else if (!isHexDigit(c)) {
            return false;
        }
    }
    // Index 14 is the first digit of the third group, right after the hyphen at 13. The loop has
    // already proved it a hex digit, so this only rules out 9 and a to f.
    return text[14] >= u'0' && text[14] <= u'8';
}

std::optional<QString> uuidError(const QString& text, const settings::AppLocalizations& texts) {
    if (text.isEmpty()) return formtexts::uuidEmpty(texts);
    if (!isValidUuid(text)) return formtexts::invalidUuid(texts);
    return std::nullopt;
}

// Empty text passes, as its length 0 is even and the loop has nothing to refuse.
bool isHexText(const QString& text) {
    if (text.size() % 2 != 0) return false;
    for (const QChar c : text) {
        if (!isHexDigit(c)) return false;
    }
    return true;
}

std::optional<QStringList> nextProtocolsOf(const QString& text) {
    // The split keeps empty pieces, so "h2,h3" gives two protocols but "", "h2," and "h2, h3" give
    // none.
    const QStringList pieces = text.split(QLatin1Char(','));
    for (const QString& piece : pieces) {
        if (piece != QLatin1String("http/1.1") && piece != QLatin1String("h2") && piece != QLatin1String("h3"))
            return std::nullopt;
    }
    return pieces;
}

} // namespace nodes
