#pragma once

#include "AuthService.h"

#include "AppError.h"

namespace shell::screenshots {

// Sign-in for the pictures: signed out, or signed in as a sample user; it calls nothing.
class ShotAuthService final : public account::AuthService {
public:
    explicit ShotAuthService(bool signedIn) {
        if (signedIn) m_user = account::AccountUser{QStringLiteral("sample-user"), QStringLiteral("ann.lee@example.com")};
        m_users.push(m_user);
    }
    bool isAvailable() const override { return true; }
    std::optional<account::AccountUser> currentUser() const override { return m_user; }
    const engine::ReplayStream<std::optional<account::AccountUser>>& userChanges() const override { return m_users; }
    QCoro::Task<> sendLoginCode(QString) override { co_return; }
    QCoro::Task<> verifyLoginCode(QString, QString) override { co_return; }
    QCoro::Task<> signInWithProvider(account::AuthProvider) override { co_return; }
    QCoro::Task<> logout() override { co_return; }
    QCoro::Task<> deleteAccount() override { co_return; }

private:
    std::optional<account::AccountUser> m_user;
    engine::ReplayStream<std::optional<account::AccountUser>> m_users;
};

} // namespace shell::screenshots
