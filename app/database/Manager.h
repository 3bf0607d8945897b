#pragma once

#include "AppDatabase.h"
#include "Condition.h"
#include "FilterComposers.h"
#include "Tables.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

namespace db {

// A per-table query object: reads, updates and deletes the rows that match its condition, and
// inserts companions. A value: where() returns a new manager and leaves this one as it was.
// Building one runs nothing; each operation runs on the database worker when awaited, and
// writes report their changes to the live queries.
template <typename Table, typename Filters>
class Manager {
public:
    using Row = typename Table::Row;
    using Companion = typename Table::Companion;

    explicit Manager(AppDatabase& database) : m_database(&database) {}

    // This manager's condition AND the one built from a fresh filter composer.
    Manager where(const std::function<Condition(const Filters&)>& build) const;

    QCoro::Task<QList<Row>> fetchAll() const;
    // Exactly one row, or an error.
    QCoro::Task<Row> fetchSingle() const;
    // None for no row, an error for more than one.
    QCoro::Task<std::optional<Row>> fetchSingleOrNone() const;
    // Sets the companion's present fields on the matching rows; the number changed.
    QCoro::Task<int> updateMatching(Companion update) const;
    QCoro::Task<int> deleteMatching() const;
    // One plain INSERT; the new row's rowid.
    QCoro::Task<std::int64_t> managerCreate(Companion item) const;

    const Condition& condition() const { return m_condition; }

private:
    AppDatabase* m_database;
    Condition m_condition;
};

using OutboundHandlersManager = Manager<OutboundHandlersTable, OutboundHandlersFilterComposer>;
using OutboundHandlerGroupRelationsManager = Manager<OutboundHandlerGroupRelationsTable, NoFilterComposer>;
using HandlerSelectorsManager = Manager<HandlerSelectorsTable, HandlerSelectorsFilterComposer>;
using SelectorHandlerRelationsManager = Manager<SelectorHandlerRelationsTable, NoFilterComposer>;
using SelectorHandlerGroupRelationsManager = Manager<SelectorHandlerGroupRelationsTable, NoFilterComposer>;
using SelectorSubscriptionRelationsManager = Manager<SelectorSubscriptionRelationsTable, NoFilterComposer>;
using CustomRouteModesManager = Manager<CustomRouteModesTable, CustomRouteModesFilterComposer>;
using DnsServersManager = Manager<DnsServersTable, DnsServersFilterComposer>;
using AppSetsManager = Manager<AppSetsTable, AppSetsFilterComposer>;
using AppsManager = Manager<AppsTable, NoFilterComposer>;
using AtomicDomainSetsManager = Manager<AtomicDomainSetsTable, AtomicDomainSetsFilterComposer>;
using GeoDomainsManager = Manager<GeoDomainsTable, GeoDomainsFilterComposer>;
using GreatDomainSetsManager = Manager<GreatDomainSetsTable, GreatDomainSetsFilterComposer>;
using AtomicIpSetsManager = Manager<AtomicIpSetsTable, AtomicIpSetsFilterComposer>;
using CidrsManager = Manager<CidrsTable, CidrsFilterComposer>;
using GreatIpSetsManager = Manager<GreatIpSetsTable, GreatIpSetsFilterComposer>;
using SshServersManager = Manager<SshServersTable, SshServersFilterComposer>;
using CommonSshKeysManager = Manager<CommonSshKeysTable, CommonSshKeysFilterComposer>;

extern template class Manager<OutboundHandlersTable, OutboundHandlersFilterComposer>;
extern template class Manager<OutboundHandlerGroupRelationsTable, NoFilterComposer>;
extern template class Manager<HandlerSelectorsTable, HandlerSelectorsFilterComposer>;
extern template class Manager<SelectorHandlerRelationsTable, NoFilterComposer>;
extern template class Manager<SelectorHandlerGroupRelationsTable, NoFilterComposer>;
extern template class Manager<SelectorSubscriptionRelationsTable, NoFilterComposer>;
extern template class Manager<CustomRouteModesTable, CustomRouteModesFilterComposer>;
extern template class Manager<DnsServersTable, DnsServersFilterComposer>;
extern template class Manager<AppSetsTable, AppSetsFilterComposer>;
extern template class Manager<AppsTable, NoFilterComposer>;
extern template class Manager<AtomicDomainSetsTable, AtomicDomainSetsFilterComposer>;
extern template class Manager<GeoDomainsTable, GeoDomainsFilterComposer>;
extern template class Manager<GreatDomainSetsTable, GreatDomainSetsFilterComposer>;
extern template class Manager<AtomicIpSetsTable, AtomicIpSetsFilterComposer>;
extern template class Manager<CidrsTable, CidrsFilterComposer>;
extern template class Manager<GreatIpSetsTable, GreatIpSetsFilterComposer>;
extern template class Manager<SshServersTable, SshServersFilterComposer>;
extern template class Manager<CommonSshKeysTable, CommonSshKeysFilterComposer>;

// A fresh manager per table over one database; nothing is cached.
class AppDatabaseManagers {
public:
    explicit AppDatabaseManagers(AppDatabase& database) : m_database(database) {}

    OutboundHandlersManager outboundHandlers() const { return OutboundHandlersManager(m_database); }
    HandlerSelectorsManager handlerSelectors() const { return HandlerSelectorsManager(m_database); }
    CustomRouteModesManager customRouteModes() const { return CustomRouteModesManager(m_database); }
    DnsServersManager dnsServers() const { return DnsServersManager(m_database); }
    AppSetsManager appSets() const { return AppSetsManager(m_database); }
    AtomicDomainSetsManager atomicDomainSets() const { return AtomicDomainSetsManager(m_database); }
    GeoDomainsManager geoDomains() const { return GeoDomainsManager(m_database); }
    GreatDomainSetsManager greatDomainSets() const { return GreatDomainSetsManager(m_database); }
    AtomicIpSetsManager atomicIpSets() const { return AtomicIpSetsManager(m_database); }
    CidrsManager cidrs() const { return CidrsManager(m_database); }
    GreatIpSetsManager greatIpSets() const { return GreatIpSetsManager(m_database); }
    SshServersManager sshServers() const { return SshServersManager(m_database); }
    CommonSshKeysManager commonSshKeys() const { return CommonSshKeysManager(m_database); }

private:
    AppDatabase& m_database;
};

} // namespace db
