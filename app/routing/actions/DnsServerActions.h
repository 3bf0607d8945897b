#pragma once

#include "AppLocalizations.h"
#include "Rows.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace core {
class MessageHost;
}

namespace db {
class AppDatabase;
}

namespace routing {

// The DNS view's writes. DNS servers reach the core only at its next start. A name that a
// built-in or another entry has, and a clash the table itself refuses (2067), are shown as
// "Duplicate DNS server name"; nothing is written then.
class DnsServerActions {
public:
    DnsServerActions(db::AppDatabase& database, core::MessageHost& messages);

    QCoro::Task<QList<db::DnsServer>> loadStored();
    // `entries` is the view's list (built-in and stored). The stored entry, or none.
    QCoro::Task<std::optional<db::DnsServer>> add(x::DnsServerConfig config, QList<db::DnsServer> entries);
    // The entry as stored now, or none when nothing was written.
    QCoro::Task<std::optional<db::DnsServer>> edit(std::int64_t id, x::DnsServerConfig config,
                                                   QList<db::DnsServer> entries);
    // What to ask before the delete: the DNS rules that ask the server; empty when none does.
    QCoro::Task<QString> deleteQuestion(QString name, settings::AppLocalizations texts);
    // The DNS rules that asked it go too.
    QCoro::Task<bool> remove(QString name);

private:
    bool refuseTakenName(const QString& name, const QList<db::DnsServer>& entries, std::optional<std::int64_t> id);

    db::AppDatabase& m_database;
    core::MessageHost& m_messages;
};

} // namespace routing
