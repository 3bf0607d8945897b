#pragma once

#include <QString>

namespace core {

// How an error raised with a text reads where a message shows it: "Exception: " and the text.
inline QString displayText(const QString& errorText) {
    return QStringLiteral("Exception: ") + errorText;
}

} // namespace core
