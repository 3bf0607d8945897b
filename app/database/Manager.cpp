/*
 * Carries out the reads and writes of a query object. Each operation packs a copy of the
 * condition, the moved companion or both into a lambda and hands it to the database's run, which
 * calls it with a connection. Reads go through readMatching inside a transaction and come back as
 * a list, whose size the single-row reads then check. The template bodies live here, so the
 * explicit instantiations at the end provide the code other files link to.
 */
#include "Manager.h"

#include "TableOps.h"
#include "Transaction.h"

namespace db {

template <typename Table, typename Filters>
Manager<Table, Filters> Manager<Table, Filters>::where(const std::function<Condition(const Filters&)>& build) const {
    Manager next = *this;
    // Calls add up: where(a).where(b) matches rows that meet a AND b.
    next.m_condition = m_condition && build(Filters{});
    return next;
}

namespace {
// The single-row reads ask for distinct rows, so two identical matches count as one there, while
// fetchAll returns both.
template <typename Table>
QList<typename Table::Row> readMatching(Connection& c, const Condition& condition, bool distinct) {
    return inTransaction(c, [&](Connection& t) {
        return selectWhere<Table>(t, condition, SelectOptions{.distinct = distinct});
    });
}
} // namespace

template <typename Table, typename Filters>
QCoro::Task<QList<typename Table::Row>> Manager<Table, Filters>::fetchAll() const {
    // The condition is copied rather than reached through the manager, which may be a temporary
    // that is gone when the lambda runs.
    return m_database->run([condition = m_condition](Connection& c) { return readMatching<Table>(c, condition, false); });
}

template <typename Table, typename Filters>
QCoro::Task<typename Table::Row> Manager<Table, Filters>::fetchSingle() const {
    return m_database->run([condition = m_condition](Connection& c) {
        auto rows = readMatching<Table>(c, condition, true);
        // No row is an error here too; the message gives the table and the number found, for
        // example 0 or 3.
        if (rows.size() != 1) {
            throw engine::AppError(QStringLiteral("Expected exactly one row of %1, found %2")
                                       .arg(Table::tableSpec().sqlName)
                                       .arg(rows.size()));
        }
        // Moved, since an element of a list would otherwise be copied on return.
        return std::move(rows.front());
    });
}

template <typename Table, typename Filters>
QCoro::Task<std::optional<typename Table::Row>> Manager<Table, Filters>::fetchSingleOrNone() const {
    // The return type is spelled out because the two returns, nullopt and a row, have different
    // types.
    return m_database->run([condition = m_condition](Connection& c) -> std::optional<Row> {
        auto rows = readMatching<Table>(c, condition, true);
        if (rows.size() > 1) {
            throw engine::AppError(QStringLiteral("Expected at most one row of %1, found %2")
                                       .arg(Table::tableSpec().sqlName)
                                       .arg(rows.size()));
        }
        if (rows.isEmpty()) return std::nullopt;
        return std::move(rows.front());
    });
}

template <typename Table, typename Filters>
QCoro::Task<int> Manager<Table, Filters>::updateMatching(Companion update) const {
    return m_database->run([condition = m_condition, update = std::move(update)](Connection& c) {
        return updateWhere<Table>(c, update, condition);
    });
}

template <typename Table, typename Filters>
QCoro::Task<int> Manager<Table, Filters>::deleteMatching() const {
    return m_database->run([condition = m_condition](Connection& c) { return deleteWhere<Table>(c, condition); });
}

template <typename Table, typename Filters>
QCoro::Task<std::int64_t> Manager<Table, Filters>::managerCreate(Companion item) const {
    return m_database->run([item = std::move(item)](Connection& c) { return insertInto<Table>(c, item); });
}

// One line per table and filter pair, matching the extern template declarations in the header; a
// new pair needs its instantiation here, or its methods fail to link.
template class Manager<OutboundHandlersTable, OutboundHandlersFilterComposer>;
template class Manager<OutboundHandlerGroupRelationsTable, NoFilterComposer>;
template class Manager<HandlerSelectorsTable, HandlerSelectorsFilterComposer>;
template class Manager<SelectorHandlerRelationsTable, NoFilterComposer>;
template class Manager<SelectorHandlerGroupRelationsTable, NoFilterComposer>;
template class Manager<SelectorSubscriptionRelationsTable, NoFilterComposer>;
template class Manager<CustomRouteModesTable, CustomRouteModesFilterComposer>;
template class Manager<DnsServersTable, DnsServersFilterComposer>;
template class Manager<AppSetsTable, AppSetsFilterComposer>;
template class Manager<AppsTable, NoFilterComposer>;
template class Manager<AtomicDomainSetsTable, AtomicDomainSetsFilterComposer>;
template class Manager<GeoDomainsTable, GeoDomainsFilterComposer>;
template class Manager<GreatDomainSetsTable, GreatDomainSetsFilterComposer>;
template class Manager<AtomicIpSetsTable, AtomicIpSetsFilterComposer>;
template class Manager<CidrsTable, CidrsFilterComposer>;
template class Manager<GreatIpSetsTable, GreatIpSetsFilterComposer>;
template class Manager<SshServersTable, SshServersFilterComposer>;
template class Manager<CommonSshKeysTable, CommonSshKeysFilterComposer>;

} // namespace db
