#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

// URL-safe Base64 whose padding may be missing ("==" is added for a length of 2 modulo 4,
// "=" for 3). Throws AppError for text that is not such Base64, a length of 1 modulo 4
// included, and for bytes that are not UTF-8.
QString decodeBase64UrlPadded(const QString& text);

// The text of UTF-8 bytes (a leading byte-order mark dropped). Throws AppError for bytes that
// are not UTF-8: read as Latin-1 they would show a text the sender never wrote.
QString utf8Text(const QByteArray& bytes);

} // namespace shell
