/*
 * Runs the sign-in flows and keeps the resulting session in step across memory, the secret store
 * and the listeners. A sign-in first stores a verifier, then gets a session from a typed code or a
 * returning link, and adopt() stores, announces and schedules it. Each refresh goes through
 * adopt() again, and clearLocal() undoes it all. Coroutines overlap here, so a ticket number tells
 * a waiting refresh whether it is still the current one.
 */
#include "AuthUserStore.h"

#include "Pkce.h"
#include "SignInNotices.h"

#include "AppError.h"
#include "Clock.h"
#include "Detach.h"
#include "Log.h"
#include "SecureStore.h"
#include "UrlLauncher.h"

#include <QUrlQuery>

namespace account {

namespace {
// A session is refreshed this long before it expires; a refresh that got no answer is tried
// again after kRetryDelay.
constexpr std::chrono::seconds kRefreshMargin{60};
constexpr std::chrono::seconds kRetryDelay{60};

// Every refusal of the secret store comes here: the user is told by whoever catches it, and
// the log keeps the store's own reason.
engine::AppError cannotKeepSession(const QString& cause) {
    engine::logError(QStringLiteral("secret store error: ") + cause);
    return engine::AppError(QStringLiteral("Cannot keep the session: %1").arg(cause), QString::fromLatin1(kNoSecureStoreCode));
}

// A 4xx answer refuses the refresh token; no answer or a server error is worth another try.
bool isRefusal(const engine::AppError& error) {
    // Errors without a code, such as a timeout or an answer holding no session, give false and so
    // are retried.
    const std::optional<int> status = error.code();
    return status && *status >= 400 && *status < 500;
}
} // namespace

// The stream starts with no user, so listeners that subscribe before restore() see a signed-out
// state.
AuthUserStore::AuthUserStore(Services services)
    : m_client(services.client), m_secrets(services.secrets), m_browser(services.browser), m_clock(services.clock),
      m_notices(services.notices), m_userChanges(std::optional<AccountUser>{}) {}

AuthUserStore::~AuthUserStore() = default;

// The sign-in calls fetch the client first, so an unconfigured installation fails before a
// verifier is written.
AuthClient& AuthUserStore::client() {
    if (!m_client) throw engine::AppError(QStringLiteral("Sign-in is not configured for this installation"));
    return *m_client;
}

QCoro::Task<> AuthUserStore::restore() {
    if (!m_client) co_return;
    std::optional<QString> stored;
    try {
        stored = co_await m_secrets.read(sessionKey());
        // The verifier is read back too, so a link that arrives after a restart can still finish
        // its sign-in. If either read fails, no session is restored.
        m_pendingVerifier = co_await m_secrets.read(verifierKey());
    } catch (const engine::AppError& e) {
        engine::logError(QStringLiteral("restore session error"), e);
        co_return;
    }
    if (!stored) co_return;
    std::optional<AuthSession> session = AuthSession::fromJson(stored->toUtf8(), m_clock.now().toSecsSinceEpoch());
    if (!session) {
        engine::logError(QStringLiteral("restore session error: the stored session is unreadable"));
        co_return;
    }
    // The session must be set before scheduleRefresh(), which does nothing without one. It is not
    // written back, since it just came from the store.
    m_session = std::move(session);
    onAuthStateChanged(m_session);
    scheduleRefresh();
}

// A new flow's verifier is kept before anything leaves the machine, so a missing secret
// service stops the sign-in before it starts.
QCoro::Task<> AuthUserStore::startFlow(QString& challenge) {
    // `challenge` is a reference into the caller's frame, so the caller must await this call. A
    // new flow replaces the previous verifier, which leaves older links without their match.
    const PkcePair pair = newPkcePair();
    std::optional<engine::AppError> failure;
    try {
        co_await m_secrets.write(verifierKey(), pair.verifier);
    } catch (const engine::AppError& e) {
        failure = e;
    }
    if (failure) throw cannotKeepSession(failure->text());
    // Set only after the write succeeded, so a failed start leaves the earlier pending state as it
    // was.
    m_pendingVerifier = pair.verifier;
    challenge = pair.challenge;
}

QCoro::Task<> AuthUserStore::sendLoginCode(QString email) {
    AuthClient& backend = client();
    QString challenge;
    co_await startFlow(challenge);
    co_await backend.sendLoginCode(email, challenge);
}

QCoro::Task<> AuthUserStore::verifyLoginCode(QString email, QString code) {
    // The back end may accept the code and adopt() still throw, when the secret store refuses the
    // session.
    AuthSession session = co_await client().verifyLoginCode(email, code);
    co_await adopt(std::move(session));
}

QCoro::Task<> AuthUserStore::signInWithProvider(AuthProvider provider) {
    AuthClient& backend = client();
    QString challenge;
    co_await startFlow(challenge);
    const QUrl page = backend.authorizeUrl(provider, challenge);
    const bool opened = co_await m_browser.openUrl(page);
    if (opened) co_return;
    engine::logError(QStringLiteral("no program opened the sign-in page ") + page.toString());
    throw engine::AppError(page.toString(), QString::fromLatin1(kNoBrowserCode));
}

// Returns without waiting for the exchange, so its outcome reaches the user through the notices.
// The coroutine takes its own copy of the link.
void AuthUserStore::completeSignIn(const QString& callbackLink) {
    engine::detach(exchange(callbackLink), QStringLiteral("login-callback"));
}

QCoro::Task<> AuthUserStore::exchange(QString link) {
    const QUrlQuery query(QUrl(link).query());
    const QString error = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
    const QString errorCode = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // Nothing is sent unless the link has a code and no error, and both a verifier and a client
    // exist. The error's description is preferred over its short name. The pending verifier stays.
    if (!error.isEmpty() || !errorCode.isEmpty() || code.isEmpty() || !m_pendingVerifier || !m_client) {
        const QString text = !error.isEmpty() ? error : !errorCode.isEmpty() ? errorCode : QStringLiteral("The sign-in link holds no code");
        m_notices.signInFromLinkFailed(engine::AppError(text));
        co_return;
    }
    std::optional<engine::AppError> failure;
    try {
        AuthSession session = co_await m_client->exchangeCode(code, *m_pendingVerifier);
        co_await adopt(std::move(session));
    } catch (const engine::AppError& e) {
        failure = e;
    }
    if (failure) {
        engine::logError(QStringLiteral("login-callback exchange error"), *failure);
        m_notices.signInFromLinkFailed(*failure);
        co_return;
    }
    m_notices.signedInFromLink();
}

// The write comes first: if it fails, the current session and user stay untouched and listeners
// hear nothing.
QCoro::Task<> AuthUserStore::adopt(AuthSession session) {
    std::optional<engine::AppError> failure;
    try {
        co_await m_secrets.write(sessionKey(), QString::fromUtf8(session.toJson()));
    } catch (const engine::AppError& e) {
        failure = e;
    }
    if (failure) throw cannotKeepSession(failure->text());
    if (m_pendingVerifier) {
        // The flow is over; a second use of its link is refused.
        m_pendingVerifier.reset();
        // The new session is already stored, so a verifier that cannot be removed is only logged
        // and the sign-in goes on.
        try {
            co_await m_secrets.remove(verifierKey());
        } catch (const engine::AppError& e) {
            engine::logError(QStringLiteral("remove code verifier error"), e);
        }
    }
    m_session = std::move(session);
    onAuthStateChanged(m_session);
    scheduleRefresh();
}

QCoro::Task<> AuthUserStore::clearLocal() {
    // Raising the ticket makes a waiting refresh stop when it wakes. Memory is cleared and
    // listeners are told before the store is awaited, so a slow or failing store does not hold up
    // the sign-out.
    ++m_refreshTicket;
    m_session.reset();
    onAuthStateChanged(std::nullopt);
    try {
        co_await m_secrets.remove(sessionKey());
    } catch (const engine::AppError& e) {
        engine::logError(QStringLiteral("remove session error"), e);
    }
}

void AuthUserStore::onAuthStateChanged(const std::optional<AuthSession>& session) {
    const QString user = session ? session->user.id + QStringLiteral(" <") + session->user.email + QLatin1Char('>')
                                 : QStringLiteral("none");
    const QString description = session ? session->describe() : QStringLiteral("none");
    engine::logDebug(QStringLiteral("authStateChange, current user: ") + user + QStringLiteral("\n current session: ") +
                     description);
    // m_user changes before the push, so a listener that calls currentUser() gets the same user as
    // the event.
    if (session)
        m_user = session->user;
    else
        m_user.reset();
    m_userChanges.push(m_user);
}

QCoro::Task<> AuthUserStore::logout() {
    // The token is copied because m_session can change during the awaits. Without a session or
    // client nothing is sent, and the sign-out cannot fail.
    const std::optional<QString> token = m_session ? std::optional(m_session->accessToken) : std::nullopt;
    bool failed = false;
    if (token && m_client) {
        try {
            co_await m_client->logout(*token);
        } catch (const engine::AppError& e) {
            engine::logError(QStringLiteral("logout error"), e);
            failed = true;
        }
    }
    // Signing out works offline too: the local session goes whatever the back end answered.
    co_await clearLocal();
    if (failed) throw engine::AppError(QStringLiteral("Log out failed"));
}

QCoro::Task<> AuthUserStore::deleteAccount() {
    if (!m_user) throw engine::AppError(QStringLiteral("No Current User"));
    if (!m_session || m_session->accessToken.isEmpty()) throw engine::AppError(QStringLiteral("No Token"));
    // Copied because clearLocal() drops the session while the final logout still needs the token.
    // If the back end refuses the deletion, the exception leaves the session in place.
    const QString token = m_session->accessToken;
    co_await client().deleteAccount(token);
    co_await clearLocal();
    // The account is gone; its remote sign-out only tidies the back end up.
    if (m_client) engine::detach(m_client->logout(token), QStringLiteral("logout after delete"));
}

void AuthUserStore::scheduleRefresh() {
    if (!m_session || !m_client) return;
    // The ticket is raised before it is passed on: at 3, the new loop gets 4 and a loop still
    // holding 3 ends at its next check.
    engine::detach(refreshLoop(++m_refreshTicket), QStringLiteral("refresh session"));
}

QCoro::Task<> AuthUserStore::refreshLoop(quint64 ticket) {
    // This copy outlives the store, so it can be tested after an await before any member is
    // touched.
    const std::weak_ptr<int> life = m_life;
    // An expiry at 1000 s is due at 940000 ms; at 700 s the wait is 240000 ms. A time already past
    // gives no wait, and the refresh starts at once.
    const qint64 dueMs = m_session->expiresAt * 1000 - std::chrono::milliseconds(kRefreshMargin).count();
    const qint64 waitMs = dueMs - m_clock.now().toMSecsSinceEpoch();
    if (waitMs > 0) co_await m_clock.sleep(std::chrono::milliseconds(waitMs));
    while (!life.expired() && ticket == m_refreshTicket && m_session) {
        const QString refreshToken = m_session->refreshToken;
        std::optional<AuthSession> fresh;
        std::optional<engine::AppError> failure;
        try {
            fresh = co_await m_client->refreshSession(refreshToken);
        } catch (const engine::AppError& e) {
            failure = e;
        }
        // A sign-out or new sign-in during the request has raised the ticket. The answer is then
        // dropped, or it would bring back a session that has been replaced.
        if (life.expired() || ticket != m_refreshTicket) co_return;
        if (fresh) {
            // adopt() starts the next round with a ticket of its own. A refreshed session that
            // cannot be kept ends it: the old refresh token is spent.
            std::optional<engine::AppError> keepFailure;
            try {
                co_await adopt(std::move(*fresh));
            } catch (const engine::AppError& e) {
                keepFailure = e;
            }
            // adopt() suspends as well, so the store's life is checked again before its members
            // are used.
            if (keepFailure && !life.expired()) {
                engine::logError(QStringLiteral("refresh session error"), *keepFailure);
                co_await clearLocal();
            }
            co_return;
        }
        engine::logError(QStringLiteral("refresh session error"), *failure);
        // A refusal signs the user out. After other failures the session stays, and the loop's
        // condition is tested again after the delay.
        if (isRefusal(*failure)) {
            co_await clearLocal();
            co_return;
        }
        co_await m_clock.sleep(kRetryDelay);
    }
}

} // namespace account
