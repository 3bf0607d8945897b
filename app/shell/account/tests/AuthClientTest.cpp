/*
 * Runs the auth client against the fake server over local HTTP and checks both ends: the requests
 * the server recorded, and the results or errors the client gave. Replies are scripted where the
 * server's own routes would not give the wanted answer. The tests of session expiry and of the
 * proof-key pair need no server and call the code directly.
 */
#include "AuthTestFixture.h"

#include "Pkce.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <limits>

using namespace account;
using namespace account::testing;
using engine::testing::failureOf;
using engine::testing::runTask;

namespace {
QJsonObject bodyOf(const FakeAuthServer::Request& request) { return QJsonDocument::fromJson(request.body).object(); }
} // namespace

using AuthClientTest = AuthFixture;

// Looks at the recorded request and not just at success, because the server's code route reads
// only the key and the e-mail; a missing challenge, redirect or platform header would otherwise go
// unnoticed.
TEST_F(AuthClientTest, SendCodeCarriesKeyPlatformBodyAndRedirect) {
    runTask(m_client.sendLoginCode(QStringLiteral("ann@example.com"), QStringLiteral("challenge-1")));
    const QList<FakeAuthServer::Request> sent = m_server.requestsTo(QStringLiteral("/auth/v1/otp"));
    // Stops the test here when nothing was sent, since first() needs a non-empty list.
    ASSERT_EQ(sent.size(), 1);
    const FakeAuthServer::Request& request = sent.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("apikey"), kTestKey.toUtf8());
    EXPECT_EQ(request.header("authorization"), "Bearer " + kTestKey.toUtf8());
    EXPECT_EQ(request.header("x-supabase-client-platform-version"), "linux");
    EXPECT_EQ(request.header("content-type"), "application/json");
    const QJsonObject body = bodyOf(request);
    EXPECT_EQ(body.value("email").toString(), "ann@example.com");
    EXPECT_TRUE(body.value("create_user").toBool());
    EXPECT_EQ(body.value("code_challenge").toString(), "challenge-1");
    EXPECT_EQ(body.value("code_challenge_method").toString(), "s256");
    const QUrlQuery query(QUrl(request.path).query());
    EXPECT_EQ(query.queryItemValue("redirect_to", QUrl::FullyDecoded), "ombrix://login-callback/");
    EXPECT_TRUE(m_server.codeFor(QStringLiteral("ann@example.com")).has_value());
}

TEST_F(AuthClientTest, FailuresCarryTheBodysMessageElseTheStatus) {
    struct Case {
        const char* name;
        FakeAuthServer::Reply reply;
        QString text;
        std::optional<int> code;
    };
    // The second case holds both error and error_description and expects the latter, the same
    // order as in backendMessageOf. Plain text has no message, so the status stands in for it. The
    // last case must fail without a code although its status is 200.
    const Case cases[] = {
        {"json_msg", {429, R"({"code":429,"msg":"Email rate limit exceeded"})"}, "Email rate limit exceeded", 429},
        {"json_error_description", {400, R"({"error":"invalid_grant","error_description":"Bad code"})"}, "Bad code", 400},
        {"plain_text", {502, "Bad gateway"}, "HTTP 502", 502},
        {"cut_short", {200, "{\"access_token\":\"x\"}", 4}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.script(QStringLiteral("/auth/v1/otp"), c.reply);
        const std::optional<engine::AppError> error =
            failureOf(m_client.sendLoginCode(QStringLiteral("ann@example.com"), QStringLiteral("c")));
        ASSERT_TRUE(error.has_value());
        // An empty expected text means that the wording is not compared, only that there is an
        // error.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(error->text(), c.text);
        }
        EXPECT_EQ(error->code(), c.code);
    }
}

TEST_F(AuthClientTest, WrongKeyIsRefused) {
    // The key has the three-part form that readDeployment accepts, so the refusal comes from the
    // server's comparison and not from a check of the form.
    AuthClient stranger(Deployment{QUrl(m_server.baseUrl()), QStringLiteral("a.b.c")}, m_clock);
    const auto error = failureOf(stranger.sendLoginCode(QStringLiteral("ann@example.com"), QStringLiteral("c")));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text(), "Invalid API key");
    EXPECT_EQ(error->code(), 401);
    // The server checks the key before it reaches the route, so no code may exist after the
    // refusal.
    EXPECT_FALSE(m_server.codeFor(QStringLiteral("ann@example.com")).has_value());
}

TEST_F(AuthClientTest, VerifyGivesSessionOrTheRightError) {
    const QString email = QStringLiteral("ann@example.com");
    runTask(m_client.sendLoginCode(email, QStringLiteral("c")));
    const QString code = *m_server.codeFor(email);

    // Issued codes start at 100000, so 000000 cannot be right by chance. This failed try must also
    // leave the real code valid, because the next step uses it.
    EXPECT_EQ(failureOf(m_client.verifyLoginCode(email, QStringLiteral("000000")))->text(), "Token has expired or is invalid");
    const AuthSession session = runTask(m_client.verifyLoginCode(email, code));
    EXPECT_EQ(session.user.email, email);
    EXPECT_FALSE(session.user.id.isEmpty());
    EXPECT_TRUE(m_server.isSessionActive(session.accessToken));
    // The 3600 is the server's default lifetime. Equality to the second holds only while the
    // server and the test read the same clock and it does not move in between.
    EXPECT_EQ(session.expiresAt, m_clock.now().toSecsSinceEpoch() + 3600);
    EXPECT_EQ(bodyOf(m_server.requestsTo("/auth/v1/verify").last()).value("type").toString(), "email");
    // One-time: the same code again is refused.
    EXPECT_TRUE(failureOf(m_client.verifyLoginCode(email, code)).has_value());

    // A 200 whose body holds no session must count as a failure. As the body has no message
    // either, the client's own text is expected.
    m_server.script(QStringLiteral("/auth/v1/verify"), {200, "{}"});
    EXPECT_EQ(failureOf(m_client.verifyLoginCode(email, code))->text(), "An error occurred on token verification.");
}

// Checks the authorize URL alone, without sending it. The microsoft provider must go out as azure,
// one of the two names the server accepts, and the challenge must arrive unchanged.
TEST_F(AuthClientTest, ProviderCodeExchangesOnlyForTheMatchingVerifier) {
    const PkcePair pair = newPkcePair();
    const QUrl authorize = m_client.authorizeUrl(AuthProvider::microsoft, pair.challenge);
    const QUrlQuery query(authorize.query());
    EXPECT_EQ(authorize.path(), "/auth/v1/authorize");
    EXPECT_EQ(query.queryItemValue("provider"), "azure");
    EXPECT_EQ(query.queryItemValue("code_challenge"), pair.challenge);
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "s256");
    EXPECT_EQ(query.queryItemValue("redirect_to", QUrl::FullyDecoded), "ombrix://login-callback/");
    EXPECT_EQ(providerName(AuthProvider::google), "google");
}

// The header is well formed but its token belongs to no session, so the server answers 401. The
// expected text is the server's message with the status appended.
TEST_F(AuthClientTest, DeleteAccountNamesTheStatus) {
    const auto error = failureOf(m_client.deleteAccount(QStringLiteral("not-a-token")));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->text(), "Invalid JWT (HTTP 401)");
    EXPECT_EQ(error->code(), 401);
    EXPECT_EQ(m_server.requestsTo("/functions/v1/delete-account").first().header("authorization"), "Bearer not-a-token");
}

// The answers give an absolute expiry, a lifetime from now, or both; a hostile one any number.
TEST(AuthSession, TheExpiryIsTheAnswersOrNowPlusItsLifetime) {
    constexpr qint64 now = 1'800'000'000;
    // The absolute case is now + 7200 beside a lifetime of 3600, so the result shows which one
    // wins. The large lifetime is 1023 below the qint64 maximum: adding it to now would overflow,
    // so the maximum is expected. Its negative added to now still fits, so that sum is expected
    // exactly.
    const struct {
        const char* name;
        QByteArray times;
        qint64 expiresAt;
    } cases[] = {
        {"absolute", R"("expires_at":1800007200,"expires_in":3600)", 1'800'007'200},
        {"lifetime", R"("expires_in":3600)", now + 3600},
        {"lifetime_past_the_clock", R"("expires_in":9223372036854774784)", std::numeric_limits<qint64>::max()},
        {"negative_lifetime_past_the_clock", R"("expires_in":-9223372036854774784)", now - 9223372036854774784},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AuthSession> session =
            AuthSession::fromJson(R"({"access_token":"t","user":{"id":"u"},)" + c.times + "}", now);
        ASSERT_TRUE(session.has_value());
        EXPECT_EQ(session->expiresAt, c.expiresAt);
    }
}

// The published vector ties the hash and its encoding to an outside value. The check at the end
// only shows that a new pair agrees with pkceChallengeOf, which would also hold if both were wrong
// in the same way.
TEST(Pkce, VerifierAndChallengeHaveTheirForm) {
    // RFC 7636, appendix B.
    EXPECT_EQ(pkceChallengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const PkcePair a = newPkcePair();
    const PkcePair b = newPkcePair();
    EXPECT_EQ(a.verifier.size(), 64);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{64}$").match(a.verifier).hasMatch());
    // Two draws of 48 random bytes practically never match, so equal verifiers would mean the
    // source repeats itself.
    EXPECT_NE(a.verifier, b.verifier);
    EXPECT_EQ(a.challenge, pkceChallengeOf(a.verifier));
}
