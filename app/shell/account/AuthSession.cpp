/*
 * Converts a session to and from JSON, both for the secure store and for the back end's answers.
 * Expiry is held as an absolute time, so a stored session keeps its meaning across restarts.
 */
#include "AuthSession.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtNumeric>

#include <limits>

namespace account {

QString AuthSession::describe() const {
    return QStringLiteral("Session(user: %1 <%2>, expiresAt: %3)")
        .arg(user.id, user.email, QDateTime::fromSecsSinceEpoch(expiresAt, Qt::UTC).toString(Qt::ISODate));
}

QByteArray AuthSession::toJson() const {
    const QJsonObject object{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), user.id}, {QStringLiteral("email"), user.email}}},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Also reads the back end's answers, which give expires_in and sometimes no expires_at.
std::optional<AuthSession> AuthSession::fromJson(const QByteArray& json, qint64 nowSeconds) {
    // Malformed text yields an empty object, so the lookups give empty strings and the check below
    // returns none.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonObject user = object.value(QStringLiteral("user")).toObject();
    AuthSession session;
    session.accessToken = object.value(QStringLiteral("access_token")).toString();
    session.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
    session.user.id = user.value(QStringLiteral("id")).toString();
    session.user.email = user.value(QStringLiteral("email")).toString();
    // A missing refresh token or e-mail does not make the session invalid.
    if (session.accessToken.isEmpty() || session.user.id.isEmpty()) return std::nullopt;
    // An absent field reads as 0. With now at 1000 and expires_in 3600 the expiry is 4600; with
    // neither field it is now, so the session is due at once.
    const qint64 expiresAt = object.value(QStringLiteral("expires_at")).toInteger(0);
    const qint64 expiresIn = object.value(QStringLiteral("expires_in")).toInteger(0);
    // A lifetime past what the clock counts ends at the latest (or earliest) time it counts.
    if (expiresAt > 0)
        session.expiresAt = expiresAt;
    else if (qAddOverflow(nowSeconds, expiresIn, &session.expiresAt))
        session.expiresAt = expiresIn > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return session;
}

} // namespace account
