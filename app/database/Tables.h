#pragma once

#include "ColumnValues.h"
#include "Companions.h"
#include "Rows.h"
#include "Schema.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace db {

class Statement;

// A table of the schema as the code addresses it: its SQL name, columns and keys, and under an
// alias ("excluded" in an upsert) the name its columns carry.
class TableObject {
public:
    explicit TableObject(const TableSpec& spec, QString alias = {});

    const TableSpec& spec() const { return *m_spec; }
    const QString& sqlName() const { return m_spec->sqlName; }
    QString effectiveName() const { return m_alias.isEmpty() ? m_spec->sqlName : m_alias; }
    const std::vector<ColumnSpec>& columnList() const { return m_spec->columns; }
    const ColumnSpec* column(const QString& sqlName) const;  // null when absent
    std::vector<const ColumnSpec*> keyColumns() const;
    std::vector<std::vector<const ColumnSpec*>> uniqueColumnSets() const;

    friend bool operator==(const TableObject& a, const TableObject& b) {
        return a.m_spec == b.m_spec && a.effectiveName() == b.effectiveName();
    }

private:
    const TableSpec* m_spec;
    QString m_alias;
};

std::size_t qHash(const TableObject& table, std::size_t seed = 0);

// Per table: its row and companion types, the reading of a result row (columns in declaration
// order from `first`) and the values a companion or row writes.
#define DB_TABLE_CLASS(Class, RowType, CompanionType, specFn)                           \
    class Class : public TableObject {                                                  \
    public:                                                                             \
        using Row = RowType;                                                            \
        using Companion = CompanionType;                                                \
        explicit Class(QString alias = {}) : TableObject(specFn(), std::move(alias)) {} \
        Class aliased(QString alias) const { return Class(std::move(alias)); }          \
        static const TableSpec& tableSpec() { return specFn(); }                        \
        static Row readRow(const Statement& statement, int first = 0);                  \
        static void companionValues(const Companion& item, ColumnValues& out);          \
    }

DB_TABLE_CLASS(SubscriptionsTable, Subscription, SubscriptionsCompanion, subscriptionsSpec);
DB_TABLE_CLASS(OutboundHandlersTable, OutboundHandler, OutboundHandlersCompanion, outboundHandlersSpec);
DB_TABLE_CLASS(OutboundHandlerGroupsTable, OutboundHandlerGroup, OutboundHandlerGroupsCompanion,
               outboundHandlerGroupsSpec);
DB_TABLE_CLASS(OutboundHandlerGroupRelationsTable, OutboundHandlerGroupRelation,
               OutboundHandlerGroupRelationsCompanion, outboundHandlerGroupRelationsSpec);
DB_TABLE_CLASS(AtomicDomainSetsTable, AtomicDomainSet, AtomicDomainSetsCompanion, atomicDomainSetsSpec);
DB_TABLE_CLASS(GeoDomainsTable, GeoDomain, GeoDomainsCompanion, geoDomainsSpec);
DB_TABLE_CLASS(GreatDomainSetsTable, GreatDomainSet, GreatDomainSetsCompanion, greatDomainSetsSpec);
DB_TABLE_CLASS(AtomicIpSetsTable, AtomicIpSet, AtomicIpSetsCompanion, atomicIpSetsSpec);
DB_TABLE_CLASS(GreatIpSetsTable, GreatIpSet, GreatIpSetsCompanion, greatIpSetsSpec);
DB_TABLE_CLASS(AppSetsTable, AppSet, AppSetsCompanion, appSetsSpec);
DB_TABLE_CLASS(AppsTable, App, AppsCompanion, appsSpec);
DB_TABLE_CLASS(CidrsTable, Cidr, CidrsCompanion, cidrsSpec);
DB_TABLE_CLASS(SshServersTable, SshServer, SshServersCompanion, sshServersSpec);
DB_TABLE_CLASS(CommonSshKeysTable, CommonSshKey, CommonSshKeysCompanion, commonSshKeysSpec);
DB_TABLE_CLASS(CustomRouteModesTable, CustomRouteMode, CustomRouteModesCompanion, customRouteModesSpec);
DB_TABLE_CLASS(HandlerSelectorsTable, HandlerSelector, HandlerSelectorsCompanion, handlerSelectorsSpec);
DB_TABLE_CLASS(SelectorHandlerRelationsTable, SelectorHandlerRelation, SelectorHandlerRelationsCompanion,
               selectorHandlerRelationsSpec);
DB_TABLE_CLASS(SelectorHandlerGroupRelationsTable, SelectorHandlerGroupRelation,
               SelectorHandlerGroupRelationsCompanion, selectorHandlerGroupRelationsSpec);
DB_TABLE_CLASS(SelectorSubscriptionRelationsTable, SelectorSubscriptionRelation,
               SelectorSubscriptionRelationsCompanion, selectorSubscriptionRelationsSpec);
DB_TABLE_CLASS(DnsServersTable, DnsServer, DnsServersCompanion, dnsServersSpec);

#undef DB_TABLE_CLASS

// Never written by the application, so it has no companion.
class DnsRecordsTable : public TableObject {
public:
    using Row = DnsRecord;
    DnsRecordsTable() : TableObject(dnsRecordsSpec()) {}
    static const TableSpec& tableSpec() { return dnsRecordsSpec(); }
    static Row readRow(const Statement& statement, int first = 0);
};

// Every row of a statement that selects the node table's columns in declaration order, each as
// OutboundHandlersTable::readRow reads it; a large result decodes its configurations on several
// threads at once.
QList<OutboundHandler> readOutboundHandlers(Statement& statement);

// The first count rows of such a statement, decoded, each handed to make with its place among
// them. The rows are stepped through on this thread while others decode the rows stepped before
// and call make: it may run on any thread, once for each place. Returns, once every row read was
// made, how many were: fewer than count where the statement gave fewer.
using HandlerMaker = std::function<void(qsizetype place, OutboundHandler&& row)>;
qsizetype readOutboundHandlers(Statement& statement, qsizetype count, const HandlerMaker& make);

// The values a whole uniform row writes: every column, nulls as NULL unless omitNulls.
#define DB_ROW_VALUES(RowType) void rowValues(const RowType& row, bool omitNulls, ColumnValues& out)
DB_ROW_VALUES(Subscription);
DB_ROW_VALUES(OutboundHandlerGroupRelation);
DB_ROW_VALUES(AtomicDomainSet);
DB_ROW_VALUES(GeoDomain);
DB_ROW_VALUES(GreatDomainSet);
DB_ROW_VALUES(AtomicIpSet);
DB_ROW_VALUES(GreatIpSet);
DB_ROW_VALUES(AppSet);
DB_ROW_VALUES(App);
DB_ROW_VALUES(Cidr);
DB_ROW_VALUES(SshServer);
DB_ROW_VALUES(CommonSshKey);
DB_ROW_VALUES(HandlerSelector);
DB_ROW_VALUES(SelectorHandlerRelation);
DB_ROW_VALUES(SelectorHandlerGroupRelation);
DB_ROW_VALUES(SelectorSubscriptionRelation);
DB_ROW_VALUES(DnsServer);
// A node writes what outboundHandlerToCompanion gives, without copying its configuration.
DB_ROW_VALUES(OutboundHandler);
#undef DB_ROW_VALUES

// The text a validation failure shows for a row.
template <typename Row>
QString describeRow(const Row& row) {
    return row.toString();
}
QString describeRow(const OutboundHandler& row);

} // namespace db
