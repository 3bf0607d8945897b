/*
 * Answers auth requests over local HTTP from in-memory tables, where one step files what a later
 * step looks up. A one-time code or an authorization code is stored when issued and removed when
 * traded for a session, and a refresh token is traded the same way for a new session. For each
 * request a scripted reply comes first, then the key check, then the routes, and an unknown route
 * gives 404.
 */
#include "FakeAuthServer.h"

#include "Pkce.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace account::testing {

namespace {
using Reply = FakeAuthServer::Reply;

Reply json(int status, const QJsonObject& object) {
    Reply reply;
    reply.status = status;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return reply;
}

// The text goes into msg, the field that backendMessageOf tries first.
Reply error(int status, const QString& message) { return json(status, {{QStringLiteral("msg"), message}}); }

// Derived from the address, so the same e-mail has the same id at every sign-in. The first 32 hex
// digits of the hash are cut 8-4-4-4-12, in the shape of a UUID.
QString userIdOf(const QString& email) {
    const QByteArray hash = QCryptographicHash::hash(email.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hash.left(8) + '-' + hash.mid(8, 4) + '-' + hash.mid(12, 4) + '-' + hash.mid(16, 4) + '-' +
                               hash.mid(20, 12));
}
} // namespace

FakeAuthServer::FakeAuthServer(QString publicKey, quint16 port, std::function<qint64()> nowSeconds)
    : m_key(std::move(publicKey)), m_now(std::move(nowSeconds)), m_http(port) {
    if (!m_now) m_now = [] { return QDateTime::currentSecsSinceEpoch(); };
    // The handler keeps a pointer to this object, which must therefore stay at its address while
    // requests arrive.
    m_http.setHandler([this](const Request& request) { return answer(request); });
}

QString FakeAuthServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_http.port()); }

std::optional<QString> FakeAuthServer::codeFor(const QString& email) const {
    if (!m_codes.contains(email)) return std::nullopt;
    return m_codes.value(email);
}

// Compares without the query, so a request to /auth/v1/otp?redirect_to=x is found under
// /auth/v1/otp.
QList<FakeAuthServer::Request> FakeAuthServer::requestsTo(const QString& path) const {
    QList<Request> out;
    for (const Request& request : m_http.recorded())
        if (QUrl(request.path).path() == path) out.append(request);
    return out;
}

// The counter alone keeps the tokens of one server apart; the random part is padded to 16 hex
// digits. Each token is recorded here, so a new kind of token made through this method joins
// secretsSeen() by itself.
QString FakeAuthServer::newToken(const QString& prefix) {
    const QString token = QStringLiteral("%1-%2-%3")
                              .arg(prefix)
                              .arg(++m_counter)
                              .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    m_secrets.append(token);
    return token;
}

// A missing header or another scheme gives an empty token. No session is filed under that, so the
// callers answer 401.
QString FakeAuthServer::bearerOf(const Request& request) const {
    const QByteArray value = request.header("authorization");
    return value.startsWith("Bearer ") ? QString::fromUtf8(value.mid(7)) : QString();
}

// Files the session under its access token and the e-mail under its refresh token, so a refresh
// can find the user without the old session. The absolute expiry comes from m_now: at 1000 with a
// lifetime of 3600 the client is told 4600.
Reply FakeAuthServer::issueSession(const QString& email) {
    Session session{userIdOf(email), email, newToken(QStringLiteral("refresh"))};
    const QString access = newToken(QStringLiteral("access"));
    m_sessions.insert(access, session);
    m_refreshes.insert(session.refreshToken, email);
    return json(200, {
                         {QStringLiteral("access_token"), access},
                         {QStringLiteral("token_type"), QStringLiteral("bearer")},
                         {QStringLiteral("expires_in"), m_lifetime},
                         {QStringLiteral("expires_at"), m_now() + m_lifetime},
                         {QStringLiteral("refresh_token"), session.refreshToken},
                         {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), session.userId},
                                                              {QStringLiteral("email"), email}}},
                     });
}

std::optional<Reply> FakeAuthServer::answer(const Request& request) {
    const QUrl url(request.path);
    const QString path = url.path();
    const QUrlQuery query(url.query());
    // A scripted reply is used up as it is given, and it needs no valid key and changes no table.
    // Once the list for the path is empty, requests reach the normal routes again.
    if (auto scripted = m_scripts.find(path); scripted != m_scripts.end() && !scripted->isEmpty())
        return scripted->takeFirst();
    // The browser opens authorize and sends no key.
    const bool isAuthorize = request.method == "GET" && path == QLatin1String("/auth/v1/authorize");
    if (!isAuthorize && request.header("apikey") != m_key.toUtf8()) return error(401, QStringLiteral("Invalid API key"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // A missing field, or a body that is not a JSON object, reads as empty text; the routes that
    // use the body refuse it like a wrong value.
    const auto field = [&body](const char* name) { return body.value(QLatin1String(name)).toString(); };

    if (request.method == "POST" && path == QLatin1String("/auth/v1/otp")) {
        const QString email = field("email");
        if (email.isEmpty()) return error(400, QStringLiteral("An email address is required"));
        // The upper bound is exclusive, so codes run from 100000 to 999999: six digits, and never
        // 000000.
        QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        // Replaces an earlier code for the same address, which then stops working.
        m_codes.insert(email, code);
        m_secrets.append(code);
        if (m_onCode) m_onCode(email, code);
        return json(200, {});
    }
    if (request.method == "POST" && path == QLatin1String("/auth/v1/verify")) {
        const QString email = field("email");
        // A wrong type, an unknown address and a wrong code all get the same answer. None of them
        // removes the code, so the right one still works after a wrong try.
        if (field("type") != QLatin1String("email") || !m_codes.contains(email) || m_codes.value(email) != field("token"))
            return error(400, QStringLiteral("Token has expired or is invalid"));
        m_codes.remove(email);
        return issueSession(email);
    }
    if (isAuthorize) {
        const QString provider = query.queryItemValue(QStringLiteral("provider"));
        // Fully decoded because the text is parsed as a URL below, and the default form may leave
        // delimiters such as %3A encoded.
        const QString redirect = query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded);
        const QString challenge = query.queryItemValue(QStringLiteral("code_challenge"));
        if (provider != QLatin1String("google") && provider != QLatin1String("azure"))
            return error(400, QStringLiteral("Unsupported provider: provider is not enabled"));
        if (challenge.isEmpty() || redirect.isEmpty()) return error(400, QStringLiteral("PKCE flow requires a challenge"));
        const QString authCode = newToken(QStringLiteral("code"));
        m_challenges.insert(authCode, challenge);
        m_authEmails.insert(authCode, provider + QStringLiteral("-user@example.com"));
        Reply reply;
        reply.status = 302;
        QUrl location(redirect);
        // Replaces any query the callback link already had.
        location.setQuery(QStringLiteral("code=") + authCode);
        reply.headers.append(std::pair<QByteArray, QByteArray>("Location", location.toEncoded()));
        return reply;
    }
    if (request.method == "POST" && path == QLatin1String("/auth/v1/token")) {
        const QString grant = query.queryItemValue(QStringLiteral("grant_type"));
        if (grant == QLatin1String("pkce")) {
            const QString authCode = field("auth_code");
            const QString verifier = field("code_verifier");
            // Recorded before the checks, so a refused verifier is among the secrets too.
            m_secrets.append(verifier);
            if (!m_challenges.contains(authCode)) return error(404, QStringLiteral("invalid flow state, no valid flow state found"));
            // The challenge is removed only after a match: a wrong verifier gets 400 and leaves
            // the code usable, while a code already exchanged gets 404 above.
            if (pkceChallengeOf(verifier) != m_challenges.value(authCode))
                return error(400, QStringLiteral("code challenge does not match previously saved code verifier"));
            m_challenges.remove(authCode);
            return issueSession(m_authEmails.take(authCode));
        }
        if (grant == QLatin1String("refresh_token")) {
            const QString refresh = field("refresh_token");
            if (!m_refreshes.contains(refresh)) return error(400, QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
            // Taking the token out makes it work once; the answer carries its successor.
            return issueSession(m_refreshes.take(refresh));
        }
        return error(400, QStringLiteral("unsupported_grant_type"));
    }
    if (request.method == "POST" && path == QLatin1String("/auth/v1/logout")) {
        // The removal reports whether the token was known, so checking and ending the session are
        // one step, and a second logout with the same token gets 401.
        if (!m_sessions.remove(bearerOf(request))) return error(401, QStringLiteral("invalid JWT"));
        Reply reply;
        reply.status = 204;
        return reply;
    }
    if (request.method == "POST" && path == QLatin1String("/functions/v1/delete-account")) {
        if (!m_sessions.contains(bearerOf(request))) return error(401, QStringLiteral("Invalid JWT"));
        ++m_deleted;
        return json(200, {{QStringLiteral("message"), QStringLiteral("Account deleted")}});
    }
    return error(404, QStringLiteral("Not Found"));
}

} // namespace account::testing
