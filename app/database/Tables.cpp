#include "Tables.h"

#include "RowCodec.h"

namespace db {

TableObject::TableObject(const TableSpec& spec, QString alias) : m_spec(&spec), m_alias(std::move(alias)) {}

const ColumnSpec* TableObject::column(const QString& sqlName) const {
    const int index = m_spec->columnIndex(sqlName);
    return index < 0 ? nullptr : &m_spec->columns[static_cast<std::size_t>(index)];
}

std::vector<const ColumnSpec*> TableObject::keyColumns() const {
    std::vector<const ColumnSpec*> out;
    for (int index : m_spec->primaryKey) out.push_back(&m_spec->columns[static_cast<std::size_t>(index)]);
    return out;
}

std::vector<std::vector<const ColumnSpec*>> TableObject::uniqueColumnSets() const {
    std::vector<std::vector<const ColumnSpec*>> out;
    for (const auto& unique : m_spec->uniqueKeys) {
        auto& set = out.emplace_back();
        for (int index : unique) set.push_back(&m_spec->columns[static_cast<std::size_t>(index)]);
    }
    return out;
}

std::size_t qHash(const TableObject& table, std::size_t seed) {
    return qHashMulti(seed, table.effectiveName(), table.sqlName());
}

#define DB_UNIFORM_TABLE(Class)                                                        \
    Class::Row Class::readRow(const Statement& statement, int first) {                 \
        return codec::readUniformRow<Row>(tableSpec(), statement, first);              \
    }                                                                                  \
    void Class::companionValues(const Companion& item, ColumnValues& out) {            \
        codec::companionValues(tableSpec(), item, out);                                \
    }                                                                                  \
    void rowValues(const Class::Row& row, bool omitNulls, ColumnValues& out) {         \
        codec::rowValues(row, omitNulls, out);                                         \
    }

DB_UNIFORM_TABLE(SubscriptionsTable)
DB_UNIFORM_TABLE(OutboundHandlerGroupRelationsTable)
DB_UNIFORM_TABLE(AtomicDomainSetsTable)
DB_UNIFORM_TABLE(GeoDomainsTable)
DB_UNIFORM_TABLE(GreatDomainSetsTable)
DB_UNIFORM_TABLE(AtomicIpSetsTable)
DB_UNIFORM_TABLE(GreatIpSetsTable)
DB_UNIFORM_TABLE(AppSetsTable)
DB_UNIFORM_TABLE(AppsTable)
DB_UNIFORM_TABLE(CidrsTable)
DB_UNIFORM_TABLE(SshServersTable)
DB_UNIFORM_TABLE(CommonSshKeysTable)
DB_UNIFORM_TABLE(HandlerSelectorsTable)
DB_UNIFORM_TABLE(SelectorHandlerRelationsTable)
DB_UNIFORM_TABLE(SelectorHandlerGroupRelationsTable)
DB_UNIFORM_TABLE(SelectorSubscriptionRelationsTable)
DB_UNIFORM_TABLE(DnsServersTable)
#undef DB_UNIFORM_TABLE

DnsRecord DnsRecordsTable::readRow(const Statement& statement, int first) {
    return codec::readUniformRow<DnsRecord>(tableSpec(), statement, first);
}

OutboundHandler OutboundHandlersTable::readRow(const Statement& s, int first) {
    const auto& columns = tableSpec().columns;
    OutboundHandler row;
    // Only the columns the row carries; sni, test times and IPv6 results stay in the table.
    codec::readField(s, first + 0, columns[0], row.id);
    codec::readField(s, first + 1, columns[1], row.selected);
    codec::readField(s, first + 2, columns[2], row.countryCode);
    codec::readField(s, first + 4, columns[4], row.speed);
    codec::readField(s, first + 6, columns[6], row.ping);
    codec::readField(s, first + 8, columns[8], row.ok);
    codec::readField(s, first + 9, columns[9], row.serverIp);
    // The core writes rows too: a configuration that does not parse leaves the row without one,
    // so it shows as an invalid node instead of failing the whole read.
    try {
        codec::readField(s, first + 10, columns[10], row.config);
    } catch (const engine::AppError&) {
        row.config.Clear();
    }
    codec::readField(s, first + 13, columns[13], row.subId);
    return row;
}

void rowValues(const OutboundHandler& row, bool omitNulls, ColumnValues& out) {
    out.append(BoundColumn{1, codec::toSql(row.selected)});
    out.append(BoundColumn{2, row.countryCode});
    out.append(BoundColumn{3, row.sni()});
    out.append(BoundColumn{4, row.speed});
    out.append(BoundColumn{6, row.ping});
    out.append(BoundColumn{8, row.ok});
    out.append(BoundColumn{9, row.serverIp});
    out.append(BoundColumn{10, messageToBlob(row.config)});
    if (row.subId || !omitNulls) out.append(BoundColumn{13, codec::toSql(row.subId)});
}

QString describeRow(const OutboundHandler& row) { return outboundHandlerToCompanion(row).toString(); }

void OutboundHandlersTable::companionValues(const Companion& item, ColumnValues& out) {
    codec::companionValues(tableSpec(), item, out);
}

OutboundHandlerGroup OutboundHandlerGroupsTable::readRow(const Statement& s, int first) {
    OutboundHandlerGroup row;
    codec::readField(s, first, tableSpec().columns[0], row.name);
    return row;
}

void OutboundHandlerGroupsTable::companionValues(const Companion& item, ColumnValues& out) {
    codec::companionValues(tableSpec(), item, out);
}

CustomRouteMode CustomRouteModesTable::readRow(const Statement& s, int first) {
    const auto& columns = tableSpec().columns;
    CustomRouteMode row;
    codec::readField(s, first + 0, columns[0], row.id);
    codec::readField(s, first + 1, columns[1], row.name);
    codec::readField(s, first + 2, columns[2], row.routerConfig);
    codec::readField(s, first + 3, columns[3], row.dnsRules);
    return row;
}

void CustomRouteModesTable::companionValues(const Companion& item, ColumnValues& out) {
    codec::companionValues(tableSpec(), item, out);
}

} // namespace db
