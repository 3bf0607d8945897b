/*
 * Draws a random verifier and hashes its text, not the raw bytes, into the challenge, so that
 * whoever later receives the verifier can repeat the hash and compare.
 */
#include "Pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace account {

namespace {
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

PkcePair newPkcePair() {
    // 48 bytes are 64 base64url characters.
    std::array<quint32, 12> words{};
    // Twelve 32-bit words make the 48 bytes, a multiple of three, so the encoding has no padding
    // to drop.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(sizeof(words)));
    PkcePair pair;
    pair.verifier = QString::fromLatin1(bytes.toBase64(kBase64Url));
    pair.challenge = pkceChallengeOf(pair.verifier);
    return pair;
}

QString pkceChallengeOf(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256).toBase64(kBase64Url));
}

} // namespace account
