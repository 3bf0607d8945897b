#pragma once

#include "AuthService.h"
#include "AuthSession.h"
#include "DeepLinkHandler.h"

#include <memory>

namespace engine {
class Clock;
}
namespace platform {
class SecureStore;
class UrlLauncher;
} // namespace platform

namespace account {

class SignInNotices;

// Follows the back end's session: keeps it (and a pending sign-in's code verifier) in the
// secure store only, refreshes it 60 s before it expires, and tells who is signed in. Also
// the target of login-callback links.
class AuthUserStore final : public AuthService, public shell::SignInCallbackTarget {
public:
    struct Services {
        AuthClient* client;  // none: no back end is configured, sign-in is unavailable
        platform::SecureStore& secrets;
        platform::UrlLauncher& browser;
        engine::Clock& clock;
        SignInNotices& notices;
    };
    explicit AuthUserStore(Services services);
    ~AuthUserStore() override;
    AuthUserStore(const AuthUserStore&) = delete;
    AuthUserStore& operator=(const AuthUserStore&) = delete;

    // Finds the session of the last run; one that is due is refreshed at once. Never throws.
    QCoro::Task<> restore();

    bool isAvailable() const override { return m_client != nullptr; }
    std::optional<AccountUser> currentUser() const override { return m_user; }
    const engine::ReplayStream<std::optional<AccountUser>>& userChanges() const override { return m_userChanges; }
    QCoro::Task<> sendLoginCode(QString email) override;
    QCoro::Task<> verifyLoginCode(QString email, QString code) override;
    QCoro::Task<> signInWithProvider(AuthProvider provider) override;
    QCoro::Task<> logout() override;
    QCoro::Task<> deleteAccount() override;

    bool isSignInPending() const override { return m_pendingVerifier.has_value(); }
    void completeSignIn(const QString& callbackLink) override;

    // The secure store's keys.
    static QString sessionKey() { return QStringLiteral("auth-session"); }
    static QString verifierKey() { return QStringLiteral("auth-code-verifier"); }

private:
    AuthClient& client();
    QCoro::Task<> startFlow(QString& challenge);
    QCoro::Task<> adopt(AuthSession session);
    QCoro::Task<> clearLocal();
    QCoro::Task<> exchange(QString link);
    QCoro::Task<> refreshLoop(quint64 ticket);
    void onAuthStateChanged(const std::optional<AuthSession>& session);
    void scheduleRefresh();

    AuthClient* m_client;
    platform::SecureStore& m_secrets;
    platform::UrlLauncher& m_browser;
    engine::Clock& m_clock;
    SignInNotices& m_notices;
    std::optional<AuthSession> m_session;
    std::optional<AccountUser> m_user;
    std::optional<QString> m_pendingVerifier;
    engine::ReplayStream<std::optional<AccountUser>> m_userChanges;
    quint64 m_refreshTicket = 0;
    // Sleepers check it on waking: the store may be gone by then.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace account
