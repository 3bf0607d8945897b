#include "DeepLinkHandler.h"

#include "DeepLink.h"

#include "AppError.h"
#include "Log.h"

namespace shell {

DeepLinkHandler::DeepLinkHandler(SubscriptionLinkConfirmation& confirmation, SubscriptionLinkTarget& subscriptions,
                                 SignInCallbackTarget& signIn, DeepLinkNotices& notices)
    : m_confirmation(confirmation), m_subscriptions(subscriptions), m_signIn(signIn), m_notices(notices) {}

QCoro::Task<> DeepLinkHandler::handleDeepLink(QString link) {
    const QString forLog = describeLinkForLog(link);
    engine::logDebug(QStringLiteral("handleDeepLink ") + forLog);
    DeepLinkAction action;
    try {
        action = parseDeepLink(link);
    } catch (const std::exception& e) {
        engine::logError(QStringLiteral("handleDeepLink error ") + forLog, e);
        m_notices.linkRefused(LinkRefusal::undecodable);
        co_return;
    }
    if (const auto* ignored = std::get_if<IgnoredLink>(&action)) {
        const QString line = QStringLiteral("handleDeepLink ignored ") + forLog + QStringLiteral(": ") + ignored->reason;
        if (ignored->refusal == LinkRefusal::silent) {
            engine::logDebug(line);
        } else {
            engine::logInfo(line);
            m_notices.linkRefused(ignored->refusal);
        }
        co_return;
    }
    if (const auto* callback = std::get_if<LoginCallbackLink>(&action)) {
        engine::logDebug(QStringLiteral("Auth callback received"));
        if (!m_signIn.isSignInPending()) {
            engine::logDebug(QStringLiteral("handleDeepLink ignored login-callback: no sign-in is pending"));
            co_return;
        }
        m_signIn.completeSignIn(callback->link);
        co_return;
    }
    const auto add = std::get<AddSubscriptionLink>(action);
    bool confirmed = false;
    try {
        confirmed = co_await m_confirmation.confirmAddSubscription(add.name, add.url);
    } catch (const std::exception& e) {
        engine::logError(QStringLiteral("handleDeepLink confirmation error"), e);
        co_return;
    }
    if (!confirmed) {
        engine::logDebug(QStringLiteral("handleDeepLink subscription declined"));
        co_return;
    }
    m_subscriptions.addSubscription(add.name, add.url);
}

} // namespace shell
