#pragma once

#include "LocalHttpServer.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace account::testing {

// The hosted back end's auth API and its delete-account function, on 127.0.0.1. It refuses a
// wrong key, issues one-time codes, answers authorize with a 302 to the callback link,
// exchanges a code only for the verifier that matches its challenge, and refreshes and ends
// sessions. Any call can be scripted to answer otherwise; every request is recorded.
class FakeAuthServer {
public:
    using Reply = engine::testing::LocalHttpServer::Reply;
    using Request = engine::testing::LocalHttpServer::Request;

    // nowSeconds: the clock its sessions expire by (the client's own in tests).
    explicit FakeAuthServer(QString publicKey, quint16 port = 0, std::function<qint64()> nowSeconds = {});

    QString baseUrl() const;
    const QString& publicKey() const { return m_key; }
    // The next requests to path (without its query) get these answers, in order.
    void script(const QString& path, Reply reply) { m_scripts[path].append(std::move(reply)); }
    void setSessionLifetime(qint64 seconds) { m_lifetime = seconds; }
    // Called with each code it issues (the demo prints them).
    void setOnCode(std::function<void(const QString& email, const QString& code)> onCode) { m_onCode = std::move(onCode); }

    // The last code sent to email, if still unused.
    std::optional<QString> codeFor(const QString& email) const;
    const QList<Request>& requests() const { return m_http.recorded(); }
    QList<Request> requestsTo(const QString& path) const;
    // Every token, code and verifier it ever issued or saw, for searching files for leaks.
    const QStringList& secretsSeen() const { return m_secrets; }
    bool isSessionActive(const QString& accessToken) const { return m_sessions.contains(accessToken); }
    int deletedUsers() const { return m_deleted; }

private:
    struct Session {
        QString userId;
        QString email;
        QString refreshToken;
    };
    std::optional<Reply> answer(const Request& request);
    Reply issueSession(const QString& email);
    QString bearerOf(const Request& request) const;
    QString newToken(const QString& prefix);

    QString m_key;
    std::function<qint64()> m_now;
    engine::testing::LocalHttpServer m_http;
    QHash<QString, QList<Reply>> m_scripts;
    QHash<QString, QString> m_codes;        // email -> code
    QHash<QString, QString> m_challenges;   // auth code -> challenge
    QHash<QString, QString> m_authEmails;   // auth code -> email
    QHash<QString, Session> m_sessions;     // access token -> session
    QHash<QString, QString> m_refreshes;    // refresh token -> email
    QStringList m_secrets;
    qint64 m_lifetime = 3600;
    int m_deleted = 0;
    quint64 m_counter = 0;
    std::function<void(const QString&, const QString&)> m_onCode;
};

} // namespace account::testing
