/*
 * Stores and deletes the entries of a set: domains, IP ranges and applications. Domains and
 * applications pass a check before the write, and the checked value is what gets stored; IP ranges
 * are written as given. Inserts ignore duplicates, so adding an entry twice counts as success.
 * Domain changes are also passed to the core, after the table has accepted them and without
 * waiting for the answer.
 */
#include "EntryActions.h"

#include "EntryChecks.h"
#include "RoutingPorts.h"
#include "WriteFailure.h"

#include "MessageHost.h"

#include "AppDatabase.h"
#include "Detach.h"
#include "TableOps.h"
#include "Transaction.h"

#include <utility>

namespace routing {

namespace {

// Shared by the deletes of all three tables, so each of them needs its key column to be named id.
db::Condition idIs(std::int64_t id) { return db::Condition::equals(QStringLiteral("id"), db::SqlValue(id)); }

// One call after the other, so a long paste is not thousands of calls at once.
QCoro::Task<> tellCore(GeoDomainPort& core, QString setName, QList<x::common::geo::Domain> domains) {
    // The list and the name are taken by value because this task runs on after addDomains has
    // returned. The port is only referenced and must live until the loop ends.
    for (const x::common::geo::Domain& domain : domains) co_await core.addGeoDomain(setName, domain);
}

} // namespace

EntryActions::EntryActions(db::AppDatabase& database, GeoDomainPort& core, core::MessageHost& messages)
    : m_database(database), m_core(core), m_messages(messages) {}

QCoro::Task<EntryActions::DomainAdd> EntryActions::addDomain(QString setName, x::common::geo::Domain::Type type,
                                                             QString text) {
    // Without loaded texts the check falls back to English, so it can still word its error.
    const settings::AppLocalizations texts =
        m_messages.localizations().value_or(settings::AppLocalizations(settings::Language::en));
    DomainEntryCheck check = checkDomainEntry(type, text, texts);
    if (check.error) co_return DomainAdd{false, check.error};
    // Neither an error nor a domain means there is nothing to add: the answer is not stored, with
    // no message for the dialog.
    if (!check.domain) co_return DomainAdd{};
    // The checked domain, not the typed text, goes to both the table and the core, so the two hold
    // the same value.
    const x::common::geo::Domain domain = *check.domain;
    const auto insert = [domain, setName](db::Connection& connection) {
        db::insertInto<db::GeoDomainsTable>(connection, db::GeoDomainsCompanion::insert(domain, setName),
                                            db::InsertMode::OrIgnore);
    };
    bool stored = false;
    try {
        co_await m_database.run(insert);
        stored = true;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("addGeoDomain"), e, m_messages);
    }
    // The core call stays outside the try block, so the catch above handles only the database
    // write.
    if (!stored) co_return DomainAdd{};
    // A duplicate is sent too: the core treats the add as idempotent.
    engine::detach(m_core.addGeoDomain(setName, domain), QStringLiteral("addGeoDomain"));
    co_return DomainAdd{true, std::nullopt};
}

QCoro::Task<EntryActions::DomainsAdd> EntryActions::addDomains(QString setName,
                                                               QList<x::common::geo::Domain> domains) {
    const settings::AppLocalizations texts =
        m_messages.localizations().value_or(settings::AppLocalizations(settings::Language::en));
    DomainsAdd result;
    QList<x::common::geo::Domain> checked;
    // Keeps the order of the paste. A domain lands in the refused list or the checked one, or in
    // neither when the check gives no error and no domain.
    for (const x::common::geo::Domain& domain : domains) {
        const QString text = QString::fromStdString(domain.value());
        DomainEntryCheck check = checkDomainEntry(domain.type(), text, texts);
        if (check.error) result.refused.append({text, *check.error});
        else if (check.domain) checked.append(std::move(*check.domain));
    }
    // With nothing left to insert, stored stays false even if nothing was refused, as with an
    // empty paste.
    if (checked.isEmpty()) co_return result;
    // Captures a copy of the checked list, which leaves the original intact to be moved to the
    // core task after the write.
    const auto insert = [checked, setName](db::Connection& connection) {
        db::inTransaction(connection, [&](db::Connection& c) {
            for (const auto& domain : checked)
                db::insertInto<db::GeoDomainsTable>(c, db::GeoDomainsCompanion::insert(domain, setName),
                                                    db::InsertMode::OrIgnore);
        });
    };
    try {
        co_await m_database.run(insert);
        result.stored = true;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("addGeoDomain"), e, m_messages);
    }
    if (!result.stored) co_return result;
    engine::detach(tellCore(m_core, setName, std::move(checked)), QStringLiteral("addGeoDomain"));
    co_return result;
}

// Takes the whole row, because the table needs only the id but the core needs the set name and the
// domain, which can't be read back once the row is deleted.
QCoro::Task<bool> EntryActions::deleteDomain(db::GeoDomain entry) {
    const std::int64_t id = entry.id;
    const auto remove = [id](db::Connection& connection) {
        return db::deleteWhere<db::GeoDomainsTable>(connection, idIs(id));
    };
    bool removed = false;
    try {
        co_await m_database.run(remove);
        // The number of deleted rows is not looked at, so an entry that was already gone also
        // counts as removed and the core is told again.
        removed = true;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("deleteGeoDomain"), e, m_messages);
    }
    if (!removed) co_return false;
    engine::detach(m_core.removeGeoDomain(entry.domainSetName, entry.geoDomain), QStringLiteral("removeGeoDomain"));
    co_return true;
}

QCoro::Task<bool> EntryActions::addCidrs(QString setName, QList<x::common::geo::CIDR> cidrs) {
    // An empty list is a success here and starts no transaction, unlike in addDomains and addApps,
    // which answer false.
    if (cidrs.isEmpty()) co_return true;
    const auto insert = [setName, cidrs](db::Connection& connection) {
        db::inTransaction(connection, [&](db::Connection& c) {
            for (const auto& cidr : cidrs)
                db::insertInto<db::CidrsTable>(c, db::CidrsCompanion::insert(setName, cidr), db::InsertMode::OrIgnore);
        });
    };
    try {
        co_await m_database.run(insert);
        co_return true;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("addCidrs"), e, m_messages);
    }
    co_return false;
}

// True means the delete ran without an error, not that a row with this id existed.
QCoro::Task<bool> EntryActions::deleteCidr(std::int64_t id) {
    const auto remove = [id](db::Connection& connection) {
        return db::deleteWhere<db::CidrsTable>(connection, idIs(id));
    };
    try {
        co_await m_database.run(remove);
        co_return true;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("deleteCidr"), e, m_messages);
    }
    co_return false;
}

QCoro::Task<bool> EntryActions::addApp(QString setName, x::AppId::Type type, QString text) {
    const settings::AppLocalizations texts =
        m_messages.localizations().value_or(settings::AppLocalizations(settings::Language::en));
    // Only the application is read from the check; the reason for a refusal is dropped and the
    // caller just sees false.
    const std::optional<x::AppId> app = checkAppEntry(type, text, texts).app;
    if (!app) co_return false;
    const auto insert = [setName, appId = *app](db::Connection& connection) {
        db::insertInto<db::AppsTable>(connection, db::AppsCompanion::insert(setName, appId), db::InsertMode::OrIgnore);
    };
    try {
        co_await m_database.run(insert);
        co_return true;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("addApp"), e, m_messages);
    }
    co_return false;
}

QCoro::Task<bool> EntryActions::addApps(QString setName, QList<x::AppId> apps) {
    const settings::AppLocalizations texts =
        m_messages.localizations().value_or(settings::AppLocalizations(settings::Language::en));
    QList<x::AppId> checked;
    // Tracks the checks apart from the write. Of three applications with one refused, two are
    // stored and the answer is still false.
    bool allPassed = true;
    for (const x::AppId& app : apps) {
        AppEntryCheck check = checkAppEntry(app.type(), QString::fromStdString(app.value()), texts);
        if (check.app) checked.append(std::move(*check.app));
        else allPassed = false;
    }
    // Reached with an empty list as well, so adding no applications answers false.
    if (checked.isEmpty()) co_return false;
    const auto insert = [setName, checked](db::Connection& connection) {
        db::inTransaction(connection, [&](db::Connection& c) {
            for (const auto& app : checked)
                db::insertInto<db::AppsTable>(c, db::AppsCompanion::insert(setName, app), db::InsertMode::OrIgnore);
        });
    };
    try {
        co_await m_database.run(insert);
        // The write has succeeded at this point, so the answer depends on the checks alone.
        co_return allPassed;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("addApps"), e, m_messages);
    }
    co_return false;
}

QCoro::Task<bool> EntryActions::deleteApp(std::int64_t id) {
    const auto remove = [id](db::Connection& connection) {
        return db::deleteWhere<db::AppsTable>(connection, idIs(id));
    };
    try {
        co_await m_database.run(remove);
        co_return true;
    } catch (const std::exception& e) {
        reportWriteFailure(QStringLiteral("deleteApp"), e, m_messages);
    }
    co_return false;
}

} // namespace routing
