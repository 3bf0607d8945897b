#pragma once

#include "AuthTestFixture.h"

#include "AuthController.h"
#include "AuthUserStore.h"
#include "SignInNotices.h"

#include "fakes/MemorySecureStore.h"
#include "fakes/RecordingUrlLauncher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>

#include <memory>

namespace account::testing {

class RecordingNotices final : public SignInNotices {
public:
    void signedInFromLink() override { shown.append(QStringLiteral("Login Success")); }
    void signInFromLinkFailed(const engine::AppError& error) override { shown.append(QStringLiteral("error: ") + error.text()); }
    QStringList shown;
};

// The store over the fake back end, a memory secure store and a recording browser.
class AuthStoreFixture : public AuthFixture {
protected:
    AuthStoreFixture() { m_store = makeStore(); }

    std::unique_ptr<AuthUserStore> makeStore(AuthClient* client = nullptr) {
        return std::make_unique<AuthUserStore>(
            AuthUserStore::Services{client ? client : &m_client, m_secrets, m_browser, m_clock, m_notices});
    }
    // Signs in through a one-time code, as the e-mail form does.
    void signInByCode(const QString& email = QStringLiteral("ann@example.com")) {
        engine::testing::runTask(m_store->sendLoginCode(email));
        engine::testing::runTask(m_store->verifyLoginCode(email, *m_server.codeFor(email)));
    }
    // What a browser does with the authorize address: the 302's target.
    QString followAuthorize(const QUrl& authorize) {
        QNetworkAccessManager network;
        QNetworkRequest request(authorize);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        engine::testing::processEventsUntil([&] { return reply->isFinished(); });
        return QString::fromUtf8(reply->rawHeader("Location"));
    }
    QString storedAccessToken() const {
        const auto session = AuthSession::fromJson(m_secrets.entries.value(AuthUserStore::sessionKey()).toUtf8(), 0);
        return session ? session->accessToken : QString();
    }

    platform::fakes::MemorySecureStore m_secrets;
    platform::fakes::RecordingUrlLauncher m_browser;
    RecordingNotices m_notices;
    std::unique_ptr<AuthUserStore> m_store;
};

} // namespace account::testing
