#pragma once

#include "DeepLinkHandler.h"
#include "NodeImport.h"

namespace core {
class MessageHost;
}
namespace db {
class AppDatabase;
}

namespace host {

// Stores a subscription a confirmed link, the clipboard or the add dialog brought. A link already
// stored is told to the user; other failures are logged. Fetching its nodes waits for the
// subscription updater.
class SubscriptionLinkAdder final : public shell::SubscriptionLinkTarget, public nodes::SubscriptionSink {
public:
    SubscriptionLinkAdder(db::AppDatabase& database, core::MessageHost& messages)
        : m_database(database), m_messages(messages) {}

    void addSubscription(const QString& name, const QString& url) override;
    QCoro::Task<> add(QString name, QString url);

private:
    db::AppDatabase& m_database;
    core::MessageHost& m_messages;
};

} // namespace host
