#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

// URL-safe Base64 whose padding may be missing ("==" is added for a length of 2 modulo 4,
// "=" for 3). Throws AppError for text that is not such Base64, a length of 1 modulo 4
// included. The bytes read as UTF-8, or one character per byte when they are not UTF-8.
QString decodeBase64UrlPadded(const QString& text);

// UTF-8 when the bytes are valid UTF-8, else one character per byte.
QString textFromBytes(const QByteArray& bytes);

} // namespace shell
