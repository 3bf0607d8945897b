/*
 * Reads and writes the stored DNS servers and answers with the row as it now stands. Adding and
 * editing first compare the name with the list the caller passes, then write; a failed write is
 * reported to the user and comes back as none or false. Deletion has two parts: the caller can
 * fetch a question naming the users of the server, and the removal then also sweeps the references
 * left behind.
 */
#include "DnsServerActions.h"

#include "DnsServers.h"
#include "RoutingMessages.h"
#include "WriteFailure.h"

#include "MessageHost.h"
#include "StoredReferences.h"

#include "AppDatabase.h"
#include "Manager.h"
#include "TableOps.h"

#include <utility>

namespace routing {

DnsServerActions::DnsServerActions(db::AppDatabase& database, core::MessageHost& messages)
    : m_database(database), m_messages(messages) {}

QCoro::Task<QList<db::DnsServer>> DnsServerActions::loadStored() {
    const db::DnsServersManager rows(m_database);
    co_return co_await rows.fetchAll();
}

// True means the caller must stop. The message needs loaded texts, but the refusal holds without
// them.
bool DnsServerActions::refuseTakenName(const QString& name, const QList<db::DnsServer>& entries,
                                       std::optional<std::int64_t> id) {
    if (!isDnsServerNameTaken(name, entries, id)) return false;
    if (const auto texts = m_messages.localizations()) m_messages.showSnackBar(messages::duplicateDnsServerName(*texts));
    return true;
}

QCoro::Task<std::optional<db::DnsServer>> DnsServerActions::add(x::DnsServerConfig config,
                                                                QList<db::DnsServer> entries) {
    const QString name = QString::fromStdString(config.name());
    if (refuseTakenName(name, entries, std::nullopt)) co_return std::nullopt;
    // Captures copies, since the work is handed to the database while this coroutine is suspended.
    // The new id is known only after the insert, so the full row is put together here.
    const auto insert = [name, config](db::Connection& connection) {
        const std::int64_t id = db::insertInto<db::DnsServersTable>(connection, db::DnsServersCompanion::insert(name, config));
        return db::DnsServer{id, name, config};
    };
    try {
        co_return co_await m_database.run(insert);
    } catch (const std::exception& e) {
        // The check above sees only the caller's list, so the table can still refuse the name;
        // that clash gets the same text.
        reportWriteFailure(QStringLiteral("addDnsServer"), e, m_messages, &messages::duplicateDnsServerName);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<db::DnsServer>> DnsServerActions::edit(std::int64_t id, x::DnsServerConfig config,
                                                                 QList<db::DnsServer> entries) {
    const QString name = QString::fromStdString(config.name());
    // Passing the id tells the check which entry is being edited; an add has none to pass.
    if (refuseTakenName(name, entries, id)) co_return std::nullopt;
    db::DnsServersCompanion update{.name = name, .dnsServer = config};
    const auto byId = [id](const db::DnsServersFilterComposer& f) { return f.dnsServerIdFilter(id); };
    const db::DnsServersManager rows = db::DnsServersManager(m_database).where(byId);
    try {
        const int changed = co_await rows.updateMatching(std::move(update));
        // No row has this id any more, for instance after a delete elsewhere. The caller gets none
        // and no message is shown.
        if (changed == 0) co_return std::nullopt;
        co_return db::DnsServer{id, name, config};
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("editDnsServer"), e, m_messages, &messages::duplicateDnsServerName);
    }
    co_return std::nullopt;
}

// There is no catch here, so a failed read reaches the awaiting caller instead of looking like the
// empty answer, which means that nothing uses the server.
QCoro::Task<QString> DnsServerActions::deleteQuestion(QString name, settings::AppLocalizations texts) {
    const auto users = [name](db::Connection& c) { return core::storedUsersOf(c, core::StoredKind::dnsServer, {name}); };
    const QList<core::StoredUser> found = co_await m_database.run(users);
    if (found.isEmpty()) co_return QString();
    co_return core::deleteUsedQuestion(found, texts);
}

QCoro::Task<bool> DnsServerActions::remove(QString name) {
    const auto byName = [name](const db::DnsServersFilterComposer& f) { return f.dnsServerNameFilter(name); };
    const db::DnsServersManager rows = db::DnsServersManager(m_database).where(byName);
    // The DNS rules that asked it go with it; a running core hears of it through its watch of the
    // DNS servers.
    const auto sweep = [](db::Connection& c) { core::dropDanglingReferences(c); };
    try {
        co_await rows.deleteMatching();
        // Has to follow the delete: the sweep is given no name and looks for references that no
        // longer resolve, which these do only once the row is gone.
        co_await m_database.run(sweep);
        co_return true;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("deleteDnsServer"), e, m_messages);
    }
    co_return false;
}

} // namespace routing
