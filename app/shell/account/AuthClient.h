#pragma once

#include "AuthSession.h"
#include "Deployment.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

class QNetworkAccessManager;

namespace engine {
class Clock;
}

namespace account {

enum class AuthProvider { google, microsoft };

// The back end's name of a provider: "google" or "azure".
QString providerName(AuthProvider provider);

// Where the browser and the e-mail link come back to.
inline constexpr const char* kLoginCallbackLink = "ombrix://login-callback/";

// The operating system named in the platform header ("linux", "windows").
QString platformHeaderValue();

// A small client of the hosted back end's auth REST API and its functions. Every request has
// 30 s, carries the public key and the platform, and follows no redirect. A failure throws
// engine::AppError: with the HTTP status as its code and the JSON body's message (else the
// status) as its text, or without a code when no answer came (network, timeout).
class AuthClient {
public:
    AuthClient(Deployment deployment, engine::Clock& clock);
    ~AuthClient();
    AuthClient(const AuthClient&) = delete;
    AuthClient& operator=(const AuthClient&) = delete;

    // Asks for a one-time code by e-mail; an unknown address gets an account.
    QCoro::Task<> sendLoginCode(QString email, QString codeChallenge);
    QCoro::Task<AuthSession> verifyLoginCode(QString email, QString code);
    // The address the browser opens for a provider sign-in.
    QUrl authorizeUrl(AuthProvider provider, const QString& codeChallenge) const;
    QCoro::Task<AuthSession> exchangeCode(QString authCode, QString codeVerifier);
    QCoro::Task<AuthSession> refreshSession(QString refreshToken);
    QCoro::Task<> logout(QString accessToken);
    // The back end's function "delete-account".
    QCoro::Task<> deleteAccount(QString accessToken);

    struct Answer {
        int status = 0;
        QByteArray body;
    };

private:
    QUrl endpoint(const QString& path, const QUrlQuery& query = {}) const;
    // Throws for a status outside 200-299.
    QCoro::Task<Answer> post(QUrl url, QByteArray body, QString bearer);
    QCoro::Task<AuthSession> postForSession(QUrl url, QJsonObject body, QString missingSessionText);

    Deployment m_deployment;
    engine::Clock& m_clock;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace account
