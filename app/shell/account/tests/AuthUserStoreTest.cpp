#include "AuthStoreFixture.h"

#include "CapturedLog.h"
#include "CapturedQtMessages.h"

#include <QUrlQuery>

using namespace account;
using namespace account::testing;
using namespace std::chrono_literals;
using engine::testing::failureOf;
using engine::testing::processEventsUntil;
using engine::testing::runTask;

namespace {
const QString kAnn = QStringLiteral("ann@example.com");

FakeAuthServer::Reply status(int code, QByteArray body = "{}") { return {code, std::move(body)}; }
// Headers of a 200 and then the connection closes: no usable answer.
FakeAuthServer::Reply cutShort() { return {200, R"({"access_token":"x"})", 3}; }
} // namespace

using AuthUserStoreTest = AuthStoreFixture;

TEST_F(AuthUserStoreTest, CodeSignInKeepsTheSessionOnlyInTheSecureStore) {
    AuthController controller(*m_store);
    signInByCode();
    ASSERT_TRUE(m_store->currentUser().has_value());
    EXPECT_EQ(m_store->currentUser()->email, kAnn);
    EXPECT_TRUE(processEventsUntil([&] { return controller.state().user == m_store->currentUser(); }));
    EXPECT_TRUE(m_server.isSessionActive(storedAccessToken()));
    // The e-mail flow's verifier is spent once signed in.
    EXPECT_FALSE(m_secrets.entries.contains(AuthUserStore::verifierKey()));
    EXPECT_FALSE(m_store->isSignInPending());
}

TEST_F(AuthUserStoreTest, WithoutSecretServiceSignInSaysSoAndStoresNothing) {
    m_secrets.unavailable = true;
    const auto sendError = failureOf(m_store->sendLoginCode(kAnn));
    ASSERT_TRUE(sendError.has_value());
    EXPECT_EQ(sendError->codeName(), kNoSecureStoreCode);
    EXPECT_TRUE(m_server.requestsTo("/auth/v1/otp").isEmpty());

    // A code that got through anyway still signs nobody in.
    runTask(m_client.sendLoginCode(kAnn, QStringLiteral("c")));
    const auto verifyError = failureOf(m_store->verifyLoginCode(kAnn, *m_server.codeFor(kAnn)));
    ASSERT_TRUE(verifyError.has_value());
    EXPECT_EQ(verifyError->codeName(), kNoSecureStoreCode);
    EXPECT_FALSE(m_store->currentUser().has_value());
    EXPECT_TRUE(m_secrets.entries.isEmpty());
    EXPECT_EQ(failureOf(m_store->signInWithProvider(AuthProvider::google))->codeName(), kNoSecureStoreCode);
    EXPECT_TRUE(m_browser.opened.isEmpty());
}

TEST_F(AuthUserStoreTest, NoBackEndMeansUnavailable) {
    AuthUserStore store(AuthUserStore::Services{nullptr, m_secrets, m_browser, m_clock, m_notices});
    EXPECT_FALSE(store.isAvailable());
    runTask(store.restore());
    EXPECT_TRUE(failureOf(store.sendLoginCode(kAnn)).has_value());
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(AuthUserStoreTest, RestartFindsTheSessionBeforeAnyPage) {
    signInByCode();
    const AccountUser user = *m_store->currentUser();
    auto again = makeStore();
    runTask(again->restore());
    EXPECT_EQ(again->currentUser(), user);
    AuthController controller(*again);
    EXPECT_EQ(controller.state().user, user);
    EXPECT_TRUE(m_server.requestsTo("/auth/v1/token").isEmpty());
}

TEST_F(AuthUserStoreTest, RestartWithAnExpiredSessionRefreshesOrSignsOut) {
    signInByCode();
    const QString oldToken = storedAccessToken();
    m_store.reset();
    m_clock.setNow(m_clock.now().addSecs(2 * 3600));

    auto refreshed = makeStore();
    runTask(refreshed->restore());
    ASSERT_TRUE(processEventsUntil([&] { return storedAccessToken() != oldToken; }));
    EXPECT_EQ(m_server.requestsTo("/auth/v1/token").size(), 1);
    EXPECT_EQ(refreshed->currentUser()->email, kAnn);
    refreshed.reset();

    m_clock.setNow(m_clock.now().addSecs(2 * 3600));
    m_server.script("/auth/v1/token", status(400, R"({"msg":"Invalid Refresh Token"})"));
    auto refused = makeStore();
    runTask(refused->restore());
    ASSERT_TRUE(processEventsUntil([&] { return !refused->currentUser().has_value(); }));
    EXPECT_FALSE(m_secrets.entries.contains(AuthUserStore::sessionKey()));
}

TEST_F(AuthUserStoreTest, RefreshComesAMinuteEarlyAndRetriesAfterNoAnswer) {
    AuthController controller(*m_store);
    int states = 0;
    const auto counting = controller.states().subscribe([&](const AuthState&) { ++states; });
    signInByCode();
    ASSERT_TRUE(processEventsUntil([&] { return states == 2; }));
    m_clock.advance(3600s - 61s);
    EXPECT_TRUE(engine::testing::holdsFor([&] { return m_server.requestsTo("/auth/v1/token").isEmpty(); }));

    m_server.script("/auth/v1/token", cutShort());
    m_clock.advance(1s);
    ASSERT_TRUE(processEventsUntil([&] { return m_server.requestsTo("/auth/v1/token").size() == 1; }));
    processEventsUntil([&] { return m_clock.sleeperCount() > 0; });
    EXPECT_TRUE(m_store->currentUser().has_value());

    const QString before = storedAccessToken();
    m_clock.advance(60s);
    ASSERT_TRUE(processEventsUntil([&] { return storedAccessToken() != before; }));
    EXPECT_EQ(m_server.requestsTo("/auth/v1/token").size(), 2);
    // Same user: no new state.
    EXPECT_TRUE(engine::testing::holdsFor([&] { return states == 2; }));
}

TEST_F(AuthUserStoreTest, ARefreshThatCannotBeKeptSignsOut) {
    signInByCode();
    m_secrets.unavailable = true;
    m_clock.advance(3600s);
    ASSERT_TRUE(processEventsUntil([&] { return m_server.requestsTo("/auth/v1/token").size() == 1; }));
    EXPECT_TRUE(processEventsUntil([&] { return !m_store->currentUser().has_value(); }));
}

TEST_F(AuthUserStoreTest, LogoutClearsTheSessionEvenWhenTheBackEndFails) {
    signInByCode();
    m_server.script("/auth/v1/logout", cutShort());
    EXPECT_EQ(failureOf(m_store->logout())->text(), "Log out failed");
    EXPECT_FALSE(m_store->currentUser().has_value());
    EXPECT_FALSE(m_secrets.entries.contains(AuthUserStore::sessionKey()));

    signInByCode();
    const QString token = storedAccessToken();
    runTask(m_store->logout());
    EXPECT_FALSE(m_server.isSessionActive(token));
    EXPECT_FALSE(m_store->currentUser().has_value());
}

TEST_F(AuthUserStoreTest, DeleteChecksFirstAndKeepsTheUserOnFailure) {
    EXPECT_EQ(failureOf(m_store->deleteAccount())->text(), "No Current User");
    EXPECT_TRUE(m_server.requests().isEmpty());

    signInByCode();
    m_server.script("/functions/v1/delete-account", status(401, R"({"msg":"Invalid JWT"})"));
    EXPECT_EQ(failureOf(m_store->deleteAccount())->text(), "Invalid JWT (HTTP 401)");
    EXPECT_TRUE(m_store->currentUser().has_value());
    EXPECT_TRUE(m_secrets.entries.contains(AuthUserStore::sessionKey()));

    runTask(m_store->deleteAccount());
    EXPECT_EQ(m_server.deletedUsers(), 1);
    EXPECT_FALSE(m_store->currentUser().has_value());
    EXPECT_FALSE(m_secrets.entries.contains(AuthUserStore::sessionKey()));
}

TEST_F(AuthUserStoreTest, ProviderCallbackSignsInOnlyThroughTheMatchingExchange) {
    runTask(m_store->signInWithProvider(AuthProvider::google));
    ASSERT_EQ(m_browser.opened.size(), 1);
    EXPECT_TRUE(m_store->isSignInPending());
    EXPECT_EQ(QUrlQuery(m_browser.opened.first().query()).queryItemValue("provider"), "google");
    const QString firstLink = followAuthorize(m_browser.opened.first());
    ASSERT_TRUE(firstLink.startsWith("ombrix://login-callback/?code=")) << firstLink.toStdString() << " from " << m_browser.opened.first().toString().toStdString();

    // A second flow replaces the first one's verifier: the first link no longer matches.
    runTask(m_store->signInWithProvider(AuthProvider::microsoft));
    struct Case {
        const char* name;
        QString link;
        QString notice;
    };
    const Case refused[] = {
        {"provider_error", "ombrix://login-callback/?error=access_denied&error_description=User%20cancelled",
         "error: User cancelled"},
        {"unknown_code", "ombrix://login-callback/?code=nothing-issued-this",
         "error: invalid flow state, no valid flow state found"},
        {"wrong_verifier", firstLink, "error: code challenge does not match previously saved code verifier"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        m_notices.shown.clear();
        m_store->completeSignIn(c.link);
        ASSERT_TRUE(processEventsUntil([&] { return !m_notices.shown.isEmpty(); }));
        EXPECT_EQ(m_notices.shown, QStringList{c.notice});
        EXPECT_FALSE(m_store->currentUser().has_value());
    }

    m_notices.shown.clear();
    m_store->completeSignIn(followAuthorize(m_browser.opened.last()));
    ASSERT_TRUE(processEventsUntil([&] { return !m_notices.shown.isEmpty(); }));
    EXPECT_EQ(m_notices.shown, QStringList{"Login Success"});
    EXPECT_EQ(m_store->currentUser()->email, "azure-user@example.com");
    EXPECT_FALSE(m_store->isSignInPending());
}

// Every road a secret takes, with the log at its most verbose: the codes, the verifiers and
// the tokens of each session reach neither the application log nor Qt's messages.
TEST_F(AuthUserStoreTest, NoSignInRefreshOrRestoreLogsItsSecrets) {
    engine::testing::CapturedLog log;
    engine::testing::CapturedQtMessages qtMessages;
    QStringList secrets;
    const auto keep = [&] {
        for (const QString& key : {AuthUserStore::sessionKey(), AuthUserStore::verifierKey()}) {
            const QString stored = m_secrets.entries.value(key);
            if (stored.isEmpty()) continue;
            const auto session = AuthSession::fromJson(stored.toUtf8(), 0);
            if (session)
                secrets << session->accessToken << session->refreshToken;
            else
                secrets << stored;
        }
    };

    runTask(m_store->sendLoginCode(kAnn));
    keep();
    const QString code = *m_server.codeFor(kAnn);
    secrets << code;
    runTask(m_store->verifyLoginCode(kAnn, code));
    keep();
    // A refresh on time, then one the back end refuses after a restart.
    const QString first = storedAccessToken();
    m_clock.advance(3600s);
    ASSERT_TRUE(processEventsUntil([&] { return storedAccessToken() != first; }));
    keep();
    m_store.reset();
    auto restored = makeStore();
    runTask(restored->restore());
    ASSERT_TRUE(restored->currentUser().has_value());
    m_store = std::move(restored);
    m_server.script("/auth/v1/token", status(400, R"({"msg":"Invalid Refresh Token"})"));
    m_clock.advance(3600s);
    ASSERT_TRUE(processEventsUntil([&] { return !m_store->currentUser().has_value(); }));

    // The provider's flow through its return link, then sign-out.
    runTask(m_store->signInWithProvider(AuthProvider::google));
    keep();
    const QString link = followAuthorize(m_browser.opened.last());
    secrets << QUrlQuery(QUrl(link).query()).queryItemValue(QStringLiteral("code"));
    m_notices.shown.clear();
    m_store->completeSignIn(link);
    ASSERT_TRUE(processEventsUntil([&] { return !m_notices.shown.isEmpty(); }));
    ASSERT_EQ(m_notices.shown, QStringList{"Login Success"});
    keep();
    runTask(m_store->logout());

    secrets.removeAll(QString());
    secrets.removeDuplicates();
    ASSERT_GE(secrets.size(), 9) << "two verifiers, two codes and the tokens of three sessions";
    ASSERT_TRUE(log.contains("authStateChange")) << "the debug lines were written";
    const QString logged = QString::fromStdString(log.text()) + qtMessages.lines().join(QLatin1Char('\n'));
    for (const QString& secret : secrets) EXPECT_FALSE(logged.contains(secret)) << secret.toStdString();
}
