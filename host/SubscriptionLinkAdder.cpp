#include "SubscriptionLinkAdder.h"

#include "AppError.h"
#include "Companions.h"
#include "Detach.h"
#include "Log.h"
#include "MessageHost.h"
#include "OutboundRepository.h"
#include "SqlError.h"

namespace host {

void SubscriptionLinkAdder::addSubscription(const QString& name, const QString& url) {
    engine::detach(add(name, url), QStringLiteral("addSubscription"));
}

QCoro::Task<> SubscriptionLinkAdder::add(QString name, QString url) {
    db::OutboundRepository repository(m_database);
    db::SubscriptionsCompanion row = db::SubscriptionsCompanion::insert(name, url, 0, 0);
    row.website = QString();
    row.description = QString();
    try {
        co_await repository.insertSubscription(std::move(row));
    } catch (const engine::AppError& error) {
        if (!db::isDuplicateKey(error)) {
            engine::logDebug(QStringLiteral("addSubscirption error: ") + error.text());
            co_return;
        }
        const std::optional<settings::AppLocalizations> texts = m_messages.localizations();
        if (!texts) co_return;
        m_messages.showSnackBar(texts->language() == settings::Language::zh
                                    ? QStringLiteral("添加订阅失败，此订阅已存在")
                                    : QStringLiteral("Failed to add subscription, there is an existing subscription with the same link"),
                                std::nullopt);
    }
}

} // namespace host
