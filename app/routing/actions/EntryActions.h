#pragma once

#include "x/common/geo/geo.pb.h"
#include "x/router.pb.h"

#include "EntryLines.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace core {
class MessageHost;
}

namespace db {
class AppDatabase;
struct GeoDomain;
} // namespace db

namespace routing {

class GeoDomainPort;

// The entry editors' writes: domains, IP ranges and applications of one set. Each writes first;
// a failure is logged as "<operation> error" and shown, and answers false. The editors' lists
// follow their live queries, so nothing here changes a list.
class EntryActions {
public:
    EntryActions(db::AppDatabase& database, GeoDomainPort& core, core::MessageHost& messages);

    // The typed text is checked first; what fails the check is neither stored nor sent, and its
    // message comes back for the dialog. Otherwise the row is inserted (or ignored as a
    // duplicate), then the core is told, also of a duplicate, without waiting.
    struct DomainAdd {
        bool stored = false;
        std::optional<QString> checkError;
    };
    QCoro::Task<DomainAdd> addDomain(QString setName, x::common::geo::Domain::Type type, QString text);
    // Domains of one paste: each is checked again, the ones that pass are inserted in one
    // transaction, then the core is told of each in turn, without waiting. Answers the refused.
    struct DomainsAdd {
        bool stored = false;
        QList<RefusedEntry> refused;
    };
    QCoro::Task<DomainsAdd> addDomains(QString setName, QList<x::common::geo::Domain> domains);
    // The core is told only once the row is gone, so it never drops a domain the table keeps.
    QCoro::Task<bool> deleteDomain(db::GeoDomain entry);
    // All ranges in one transaction, so the watch sees one change; duplicates are kept once.
    QCoro::Task<bool> addCidrs(QString setName, QList<x::common::geo::CIDR> cidrs);
    QCoro::Task<bool> deleteCidr(std::int64_t id);
    // Blank text adds nothing; the value is stored as typed.
    QCoro::Task<bool> addApp(QString setName, x::AppId::Type type, QString text);
    // Applications of one paste, checked again and inserted in one transaction; false when a
    // check or the write failed (the ones that pass are stored all the same).
    QCoro::Task<bool> addApps(QString setName, QList<x::AppId> apps);
    QCoro::Task<bool> deleteApp(std::int64_t id);

private:
    db::AppDatabase& m_database;
    GeoDomainPort& m_core;
    core::MessageHost& m_messages;
};

} // namespace routing
