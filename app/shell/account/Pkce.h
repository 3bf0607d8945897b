#pragma once

#include <QString>

namespace account {

// One proof-key pair of a sign-in (method s256).
struct PkcePair {
    QString verifier;   // 64 base64url characters from the system's random source
    QString challenge;  // base64url of the verifier's SHA-256, unpadded
};

PkcePair newPkcePair();
QString pkceChallengeOf(const QString& verifier);

} // namespace account
