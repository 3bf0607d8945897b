#pragma once

#include "AccountUser.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace account {

// A session of the back end. Only the secure store keeps it; describe() is what logs see.
struct AuthSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0;  // seconds since the epoch
    AccountUser user;
    bool operator==(const AuthSession&) const = default;

    // The user and the expiry, never a token.
    QString describe() const;
    QByteArray toJson() const;
    // None when the text holds no session (no access token or no user).
    static std::optional<AuthSession> fromJson(const QByteArray& json, qint64 nowSeconds);
};

} // namespace account
