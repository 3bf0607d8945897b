#include "BidiControls.h"

#include <algorithm>

namespace engine {

bool isBidiControl(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

QString withoutBidiControls(const QString& text) {
    if (std::none_of(text.begin(), text.end(), isBidiControl)) return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!isBidiControl(c)) out += c;
    return out;
}

} // namespace engine
