/*
 * Checks edits of domain, IP and app sets and stores them. A save tests the new name against the
 * lists the page passed in, asks mayLeave whether the names being given up are still referred to,
 * and then hands a store lambda to write, which runs it and turns an exception into a report and
 * false. The store lambdas do no checking themselves, so a refusal has to return before write is
 * reached. Nothing is cached between calls: the object holds just references to the database and
 * the message host, and both must outlive a running coroutine.
 */
#include "SetActions.h"

#include "ReferenceRows.h"
#include "RoutingMessages.h"
#include "SetCycle.h"
#include "SetNameRules.h"
#include "SetReferences.h"
#include "SetResults.h"
#include "WriteFailure.h"

#include "MessageHost.h"

#include "AppDatabase.h"
#include "TableOps.h"

#include <algorithm>
#include <utility>

namespace routing {

namespace {

// The updates and deletes below find their row by this condition, not by an id, so an update must
// pass the name the row has before the change.
db::Condition nameIs(const QString& name) { return db::Condition::equals(QStringLiteral("name"), name); }

// A new set has no old name, so it is not a rename; "a" saved as "a" is not one either, "a" saved
// as "b" is.
bool isRename(const std::optional<QString>& oldName, const QString& name) { return oldName && *oldName != name; }

} // namespace

SetActions::SetActions(db::AppDatabase& database, core::MessageHost& messages)
    : m_database(database), m_messages(messages) {}

// Reads both tables in one database call and returns them as the pair that the name checks of the
// domain saves take.
QCoro::Task<DomainSetLists> SetActions::loadDomainSets() {
    const auto read = [](db::Connection& connection) {
        return DomainSetLists{db::selectWhere<db::AtomicDomainSetsTable>(connection),
                              db::selectWhere<db::GreatDomainSetsTable>(connection)};
    };
    co_return co_await m_database.run(read);
}

QCoro::Task<IpSetLists> SetActions::loadIpSets() {
    const auto read = [](db::Connection& connection) {
        return IpSetLists{db::selectWhere<db::AtomicIpSetsTable>(connection),
                          db::selectWhere<db::GreatIpSetsTable>(connection)};
    };
    co_return co_await m_database.run(read);
}

QCoro::Task<QList<db::AppSet>> SetActions::loadAppSets() {
    const auto read = [](db::Connection& connection) { return db::selectWhere<db::AppSetsTable>(connection); };
    co_return co_await m_database.run(read);
}

// Shows nothing when there are no localizations; the callers answer false either way.
void SetActions::showNameTaken() {
    if (const auto texts = m_messages.localizations()) m_messages.showSnackBar(messages::setNameTaken(*texts));
}

// Answers true once the store has run without throwing. The operation name is held by reference
// across the co_await, so a caller must await this call in the expression that creates the string.
template <typename Write>
QCoro::Task<bool> SetActions::write(const QString& operation, Write write) {
    try {
        co_await m_database.run(std::move(write));
        co_return true;
    } catch (const std::exception& e) {
        // The lists a page passes can be older than the tables, so a clash found only by the table
        // gets the same name-taken message as the check on the lists.
        reportWriteFailure(operation, e, m_messages, &messages::setNameTaken);
    }
    co_return false;
}

// Goes from the tests that need no data to the one that reads the database. The callers set self
// to the name of the large set being changed and leave it empty for small and app sets; it is
// passed on to the search for referrers.
QCoro::Task<bool> SetActions::mayLeave(SetKind kind, QStringList names, std::optional<QString> self) {
    // Empty entries are dropped before the lookups, and a list with nothing left allows the
    // change.
    names.removeAll(QString());
    if (names.isEmpty()) co_return true;
    // One built-in name refuses the whole change, and no message is shown for it.
    if (std::any_of(names.begin(), names.end(), [kind](const QString& name) { return isBuiltInSet(kind, name); }))
        co_return false;
    if (kind == SetKind::app) co_return true;  // an unknown app set is sent as an empty one
    // Read from the database at this point, because the page's lists do not hold the custom modes'
    // rules, which can be referrers too.
    const ReferenceRows rows = co_await loadReferenceRows(m_database);
    const bool isDomain = kind == SetKind::smallDomain || kind == SetKind::largeDomain;
    const std::optional<SetReferrer> referrer =
        isDomain ? findDomainSetReferrer(rows, names, self) : findIpSetReferrer(rows, names, self);
    if (!referrer) co_return true;
    if (const auto texts = m_messages.localizations()) m_messages.showSnackBar(setInUseText(*referrer, *texts));
    co_return false;
}

QCoro::Task<bool> SetActions::saveSmallDomainSet(DomainSetLists lists, std::optional<QString> oldName,
                                                 db::AtomicDomainSet result) {
    // An edit that keeps its name skips this test, since the set's own entry in the lists would
    // count as a clash.
    if ((!oldName || *oldName != result.name) && isSmallDomainSetNameTaken(lists, result.name)) {
        showNameTaken();
        co_return false;
    }
    // Renaming "a" to "b" takes "a" away from whatever refers to it, so it needs the same
    // permission as a deletion.
    if (isRename(oldName, result.name)) {
        const QStringList leaving{*oldName};
        if (!co_await mayLeave(SetKind::smallDomain, leaving, std::nullopt)) co_return false;
    }
    // Captures copies, so the store does not depend on this function's locals. Without an old name
    // it inserts, otherwise it updates.
    const auto store = [oldName, result](db::Connection& connection) {
        if (!oldName) {
            db::insertRow<db::AtomicDomainSetsTable>(connection, result);
            return;
        }
        // The name is written along with the other columns while the condition matches the old
        // one, so edits with and without a rename share this path.
        db::AtomicDomainSetsCompanion update{.name = result.name, .useBloomFilter = result.useBloomFilter};
        update.geositeConfig = db::NullableField<x::GeositeConfig>(result.geositeConfig);
        db::updateWhere<db::AtomicDomainSetsTable>(connection, update, nameIs(*oldName));
    };
    co_return co_await write(QStringLiteral("saveAtomicDomainSet"), store);
}

QCoro::Task<bool> SetActions::saveLargeDomainSet(DomainSetLists lists, std::optional<QString> oldName,
                                                 x::GreatDomainSetConfig result) {
    // Takes the whole configuration instead of just the name, because a large domain set can
    // occupy two names, its own and its opposite name.
    if (isLargeDomainSetSaveTaken(lists, oldName, result)) {
        showNameTaken();
        co_return false;
    }
    // A loop can run through other sets, as when "a" includes "b" and "b" includes "a", so the
    // test needs the lists as well as the result.
    if (largeDomainSetIncludesItself(lists, oldName, result)) {
        if (const auto texts = m_messages.localizations()) m_messages.showSnackBar(messages::setIncludesItself(*texts));
        co_return false;
    }
    if (oldName) {
        const auto old = std::find_if(lists.large.begin(), lists.large.end(),
                                      [&](const db::GreatDomainSet& set) { return set.name == *oldName; });
        if (old != lists.large.end()) {
            // This is not limited to renames: an edit that keeps the name can still change the
            // opposite name, and the earlier one may be in use.
            const QStringList leaving = namesLeftBehind(*old, result);
            if (!co_await mayLeave(SetKind::largeDomain, leaving, *oldName)) co_return false;
        }
    }
    const db::GreatDomainSet row = greatDomainSetRow(result);
    const auto store = [oldName, row](db::Connection& connection) {
        if (!oldName) {
            db::insertRow<db::GreatDomainSetsTable>(connection, row);
            return;
        }
        db::GreatDomainSetsCompanion update{.name = row.name, .oppositeName = row.oppositeName, .set = row.set};
        db::updateWhere<db::GreatDomainSetsTable>(connection, update, nameIs(*oldName));
    };
    co_return co_await write(QStringLiteral("saveGreatDomainSet"), store);
}

QCoro::Task<bool> SetActions::saveSmallIpSet(IpSetLists lists, std::optional<QString> oldName, db::AtomicIpSet result) {
    if ((!oldName || *oldName != result.name) && isIpSetNameTaken(lists, result.name)) {
        showNameTaken();
        co_return false;
    }
    if (isRename(oldName, result.name)) {
        const QStringList leaving{*oldName};
        if (!co_await mayLeave(SetKind::smallIp, leaving, std::nullopt)) co_return false;
    }
    const auto store = [oldName, result](db::Connection& connection) {
        if (!oldName) {
            db::insertRow<db::AtomicIpSetsTable>(connection, result);
            return;
        }
        // The stored inverse flag stays as it is.
        db::AtomicIpSetsCompanion update{.name = result.name};
        update.geoIpConfig = db::NullableField<x::GeoIPConfig>(result.geoIpConfig);
        db::updateWhere<db::AtomicIpSetsTable>(connection, update, nameIs(*oldName));
    };
    co_return co_await write(QStringLiteral("saveAtomicIpSet"), store);
}

QCoro::Task<bool> SetActions::saveLargeIpSet(IpSetLists lists, std::optional<QString> oldName,
                                             x::GreatIPSetConfig result) {
    // Protobuf strings are UTF-8, which fromStdString decodes. The name column is filled from the
    // configuration, so the two agree.
    const QString name = QString::fromStdString(result.name());
    if ((!oldName || *oldName != name) && isIpSetNameTaken(lists, name)) {
        showNameTaken();
        co_return false;
    }
    if (isRename(oldName, name)) {
        const QStringList leaving{*oldName};
        // Unlike the small set's save, this passes the set's own name as self, since a large set
        // can itself name other sets.
        if (!co_await mayLeave(SetKind::largeIp, leaving, *oldName)) co_return false;
    }
    const auto store = [oldName, name, result](db::Connection& connection) {
        if (!oldName) {
            db::insertInto<db::GreatIpSetsTable>(connection, db::GreatIpSetsCompanion::insert(name, result));
            return;
        }
        db::GreatIpSetsCompanion update{.name = name, .greatIpSetConfig = result};
        db::updateWhere<db::GreatIpSetsTable>(connection, update, nameIs(*oldName));
    };
    co_return co_await write(QStringLiteral("saveGreatIpSet"), store);
}

// Passes the same mayLeave gate as a rename, with the names that vanish worked out from the kind
// first.
QCoro::Task<bool> SetActions::deleteSet(SetKind kind, QString name) {
    QStringList leaving{name};
    std::optional<QString> self;
    if (kind == SetKind::largeDomain) {
        // Its opposite name goes with it.
        const auto read = [name](db::Connection& connection) {
            return db::selectWhere<db::GreatDomainSetsTable>(connection, nameIs(name));
        };
        const auto stored = co_await m_database.run(read);
        // No new version is given, so the opposite name is checked along with the name. When no
        // row is stored, just the given name is checked.
        if (!stored.isEmpty()) leaving = namesLeftBehind(stored.front(), std::nullopt);
        self = name;
    } else if (kind == SetKind::largeIp) {
        self = name;
    }
    // For an app set this comes down to the built-in test.
    if (!co_await mayLeave(kind, leaving, self)) co_return false;
    const auto store = [kind, name](db::Connection& connection) {
        switch (kind) {
        case SetKind::smallDomain: db::deleteWhere<db::AtomicDomainSetsTable>(connection, nameIs(name)); break;
        case SetKind::largeDomain: db::deleteWhere<db::GreatDomainSetsTable>(connection, nameIs(name)); break;
        case SetKind::smallIp: db::deleteWhere<db::AtomicIpSetsTable>(connection, nameIs(name)); break;
        case SetKind::largeIp: db::deleteWhere<db::GreatIpSetsTable>(connection, nameIs(name)); break;
        case SetKind::app: db::deleteWhere<db::AppSetsTable>(connection, nameIs(name)); break;
        }
    };
    co_return co_await write(QStringLiteral("deleteSet"), store);
}

QCoro::Task<bool> SetActions::saveAppSet(QList<db::AppSet> sets, std::optional<QString> oldName, QString name) {
    if (name.isEmpty() || (oldName && *oldName == name)) co_return false;
    if (oldName && isBuiltInSet(SetKind::app, *oldName)) co_return false;
    // The set's own name has already returned above, so a match here belongs to another set.
    if (std::any_of(sets.begin(), sets.end(), [&](const db::AppSet& set) { return set.name == name; })) {
        showNameTaken();
        co_return false;
    }
        const auto store = [oldName, name](db::Connection& connection) {
        if (!oldName) {
            // With OR IGNORE, SQLite skips a row whose name is already stored instead of raising
            // an error, so no clash is reported from here.
            db::insertInto<db::AppSetsTable>(connection, db::AppSetsCompanion::insert(name), db::InsertMode::OrIgnore);
            return;
        }
        // A plain update, so a clash with a stored name throws and is shown by write.
        db::updateWhere<db::AppSetsTable>(connection, db::AppSetsCompanion{.name = name}, nameIs(*oldName));
    };
    co_return co_await write(QStringLiteral("saveAppSet"), store);
}

} // namespace routing
