#include "Base64UrlPadded.h"

#include "AppError.h"

#include <QStringDecoder>

namespace shell {

QString utf8Text(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) throw engine::AppError(QStringLiteral("Invalid UTF-8 text"));
    return text;
}

QString decodeBase64UrlPadded(const QString& text) {
    QByteArray padded = text.toLatin1();
    if (text.size() % 4 == 2) padded += "==";
    if (text.size() % 4 == 3) padded += "=";
    for (const QChar c : text) {
        // toLatin1 would turn other characters into '?', which is not Base64 either.
        if (c.unicode() > 0x7f) throw engine::AppError(QStringLiteral("Invalid Base64 text"));
    }
    const auto result = QByteArray::fromBase64Encoding(
        padded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok || padded.size() % 4 != 0)
        throw engine::AppError(QStringLiteral("Invalid Base64 text"));
    return utf8Text(result.decoded);
}

} // namespace shell
