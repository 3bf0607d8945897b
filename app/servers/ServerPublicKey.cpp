/*
 * Checks a typed host key by decoding its Base64 and reading the type name inside the blob, then
 * encodes the bytes again so that the same key is stored as the same text. The input is split on
 * whitespace first: a single field is taken as the blob, while with two or more the second is the
 * blob.
 */
#include "ServerPublicKey.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

namespace servers {
namespace {

// The key type that opens an SSH public-key blob: a 32-bit big-endian length, then the name.
std::optional<QByteArray> blobType(const QByteArray& blob) {
    if (blob.size() < 4) return std::nullopt;
    const auto byte = [&](int i) { return static_cast<quint32>(static_cast<unsigned char>(blob[i])); };
    const quint32 length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    // The name must fit in what follows the prefix: 00 00 00 0B with at least 11 bytes left can
    // hold "ssh-ed25519".
    if (length == 0 || length > 64 || length > static_cast<quint32>(blob.size() - 4)) return std::nullopt;
    const QByteArray name = blob.mid(4, static_cast<qsizetype>(length));
    for (const char c : name)
        if (c <= ' ' || c > '~') return std::nullopt;
    return name;
}

} // namespace

std::optional<QString> storedServerPublicKey(const QString& typed) {
    const QStringList fields = typed.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (fields.isEmpty()) return QString();
    const QString base64 = fields.size() == 1 ? fields[0] : fields[1];
    const auto blob = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The length check turns down text whose "=" padding was left off.
    if (!blob || base64.size() % 4 != 0) return std::nullopt;
    const std::optional<QByteArray> type = blobType(blob.decoded);
    if (!type) return std::nullopt;
    if (fields.size() > 1 && fields[0].toLatin1() != *type) return std::nullopt;
    return QString::fromLatin1(blob.decoded.toBase64());
}

} // namespace servers
