/*
 * Builds requests to the back end and turns their answers into sessions or errors. The public
 * calls assemble an address and a JSON body; post() does the sending and the judging of the
 * answer, and postForSession() adds the reading of a session. No token is kept between calls: the
 * caller passes it in and stores what comes back. Coroutine parameters are taken by value because
 * they must survive suspension.
 */
#include "AuthClient.h"

#include "BackendMessage.h"

#include "AppError.h"
#include "Clock.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>

namespace account {

namespace {
// Qt restarts this count whenever bytes move, so it bounds silence, not the whole length of a slow
// transfer.
constexpr int kRequestTimeoutMs = 30'000;

// The coroutine may resume from inside the reply's own finished signal, where a plain delete would
// destroy an object still in use.
struct DeleteLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QByteArray jsonOf(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
} // namespace

// Every value but google ends up as "azure", so a provider added to the enum needs a branch here.
QString providerName(AuthProvider provider) {
    return provider == AuthProvider::google ? QStringLiteral("google") : QStringLiteral("azure");
}

QString platformHeaderValue() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType();
#endif
}

AuthClient::AuthClient(Deployment deployment, engine::Clock& clock)
    : m_deployment(std::move(deployment)), m_clock(clock), m_network(std::make_unique<QNetworkAccessManager>()) {}

// Defined here because unique_ptr needs the complete QNetworkAccessManager, which the header only
// declares.
AuthClient::~AuthClient() = default;

// The path is appended to the deployment's own, so a base address with a path keeps it. Each path
// passed in starts with a slash.
QUrl AuthClient::endpoint(const QString& path, const QUrlQuery& query) const {
    QUrl url = m_deployment.backendUrl;
    url.setPath(url.path() + path);
    if (!query.isEmpty()) url.setQuery(query);
    return url;
}

QCoro::Task<> AuthClient::sendLoginCode(QString email, QString codeChallenge) {
    QUrlQuery query;
    // QUrlQuery takes values as already encoded, so the link is encoded first and travels as
    // ombrix%3A%2F%2Flogin-callback%2F.
    query.addQueryItem(QStringLiteral("redirect_to"), QString::fromUtf8(QUrl::toPercentEncoding(QLatin1String(kLoginCallbackLink))));
    const QJsonObject body{
        {QStringLiteral("email"), email},
        {QStringLiteral("create_user"), true},
        {QStringLiteral("code_challenge"), codeChallenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("s256")},
    };
    const QUrl url = endpoint(QStringLiteral("/auth/v1/otp"), query);
    co_await post(url, jsonOf(body), QString());
}

QCoro::Task<AuthSession> AuthClient::verifyLoginCode(QString email, QString code) {
    const QJsonObject body{
        {QStringLiteral("type"), QStringLiteral("email")},
        {QStringLiteral("email"), email},
        {QStringLiteral("token"), code},
    };
    const QUrl url = endpoint(QStringLiteral("/auth/v1/verify"));
    co_return co_await postForSession(url, body, QStringLiteral("An error occurred on token verification."));
}

// Sends nothing itself. The challenge goes into the address, while the verifier stays with the
// caller for exchangeCode().
QUrl AuthClient::authorizeUrl(AuthProvider provider, const QString& codeChallenge) const {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), providerName(provider));
    query.addQueryItem(QStringLiteral("redirect_to"), QString::fromUtf8(QUrl::toPercentEncoding(QLatin1String(kLoginCallbackLink))));
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    return endpoint(QStringLiteral("/auth/v1/authorize"), query);
}

// The verifier must be the one whose challenge started this flow, or the back end cannot match the
// two.
QCoro::Task<AuthSession> AuthClient::exchangeCode(QString authCode, QString codeVerifier) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("pkce"));
    const QJsonObject body{{QStringLiteral("auth_code"), authCode}, {QStringLiteral("code_verifier"), codeVerifier}};
    const QUrl url = endpoint(QStringLiteral("/auth/v1/token"), query);
    co_return co_await postForSession(url, body, QStringLiteral("An error occurred on code exchange."));
}

QCoro::Task<AuthSession> AuthClient::refreshSession(QString refreshToken) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
    const QUrl url = endpoint(QStringLiteral("/auth/v1/token"), query);
    co_return co_await postForSession(url, body, QStringLiteral("An error occurred on session refresh."));
}

QCoro::Task<> AuthClient::logout(QString accessToken) {
    const QUrl url = endpoint(QStringLiteral("/auth/v1/logout"));
    co_await post(url, QByteArray(), accessToken);
}

QCoro::Task<> AuthClient::deleteAccount(QString accessToken) {
    const QUrl url = endpoint(QStringLiteral("/functions/v1/delete-account"));
    // The error is rebuilt after the handler: the text "Not allowed" with status 403 becomes "Not
    // allowed (HTTP 403)" and keeps 403 as its code. An error without a status passes on
    // unchanged.
    std::optional<engine::AppError> failure;
    try {
        co_await post(url, QByteArray(), accessToken);
    } catch (const engine::AppError& e) {
        failure = e;
    }
    if (!failure) co_return;
    // The function's answer says little without its status.
    if (const std::optional<int> status = failure->code())
        throw engine::AppError(QStringLiteral("%1 (HTTP %2)").arg(failure->text()).arg(*status), *status);
    throw *failure;
}

QCoro::Task<AuthSession> AuthClient::postForSession(QUrl url, QJsonObject body, QString missingSessionText) {
    const Answer answer = co_await post(url, jsonOf(body), QString());
    // The clock is read after the answer has arrived, so a relative lifetime counts from then. A
    // successful answer without a session throws an error without a code, which callers can tell
    // from a refusal.
    const qint64 now = m_clock.now().toSecsSinceEpoch();
    std::optional<AuthSession> session = AuthSession::fromJson(answer.body, now);
    if (!session) throw engine::AppError(missingSessionText);
    co_return std::move(*session);
}

QCoro::Task<AuthClient::Answer> AuthClient::post(QUrl url, QByteArray body, QString bearer) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kRequestTimeoutMs);
    // With redirects left alone, the tokens in the headers and body go to no other address, and a
    // 3xx answer fails the status test below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("apikey", m_deployment.publicKey.toUtf8());
    // Calls made before there is a session pass an empty bearer, and the public key takes its
    // place.
    const QString token = bearer.isEmpty() ? m_deployment.publicKey : bearer;
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("X-Supabase-Client-Platform-Version", platformHeaderValue().toUtf8());

    std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network->post(request, body));
    co_await qCoro(reply.get()).waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    Answer answer{status.toInt(), reply->readAll()};
    // The status is tested before the reply's error because Qt also reports an error for 4xx and
    // 5xx answers, and its generic text would hide the back end's message. A 200 answer that broke
    // off passes this test and is caught by the next one.
    if (status.isValid() && (answer.status < 200 || answer.status > 299)) {
        const QString message = backendMessageOf(answer.body);
        throw engine::AppError(message.isEmpty() ? QStringLiteral("HTTP %1").arg(answer.status) : message, answer.status);
    }
    // No answer, or one cut short: nothing of it counts.
    if (!status.isValid() || reply->error() != QNetworkReply::NoError) throw engine::AppError(reply->errorString());
    co_return answer;
}

} // namespace account
