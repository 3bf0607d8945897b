#include "SetEntriesModel.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "TableOps.h"

#include <utility>

namespace routing {

namespace {

// Where each kind of entry lives; the set-name columns are indexed.
template <typename Row>
struct EntryTable;
template <>
struct EntryTable<db::GeoDomain> {
    using Table = db::GeoDomainsTable;
    static QString name() { return QStringLiteral("geo_domains"); }
    static QString setColumn() { return QStringLiteral("domain_set_name"); }
};
template <>
struct EntryTable<db::Cidr> {
    using Table = db::CidrsTable;
    static QString name() { return QStringLiteral("cidrs"); }
    static QString setColumn() { return QStringLiteral("ip_set_name"); }
};
template <>
struct EntryTable<db::App> {
    using Table = db::AppsTable;
    static QString name() { return QStringLiteral("apps"); }
    static QString setColumn() { return QStringLiteral("app_set_name"); }
};

} // namespace

template <typename Row>
SetEntriesModel<Row>::SetEntriesModel(db::AppDatabase& database) : m_database(database) {}

template <typename Row>
void SetEntriesModel<Row>::showSet(QString setName) {
    using Entries = EntryTable<Row>;
    m_subscription.reset();
    const std::uint64_t ticket = m_generation.next();
    publish(SetEntriesState<Row>{setName, {}, false, {}});
    auto query = m_database.watch<QList<Row>>({Entries::name()}, [setName](db::Connection& connection) {
        return db::selectWhere<typename Entries::Table>(connection, db::Condition::equals(Entries::setColumn(), setName));
    });
    m_subscription = query.subscribe(
        [this, ticket, setName](const QList<Row>& rows) {
            if (!m_generation.isCurrent(ticket)) return;
            publish(SetEntriesState<Row>{setName, rows, true, {}});
        },
        [this, ticket, setName](const engine::AppError& error) {
            if (!m_generation.isCurrent(ticket)) return;
            publish(SetEntriesState<Row>{setName, {}, true, error.text()});
        });
}

template <typename Row>
void SetEntriesModel<Row>::publish(SetEntriesState<Row> next) {
    if (next == m_state) return;
    m_state = std::move(next);
    m_states.push(m_state);
}

template class SetEntriesModel<db::GeoDomain>;
template class SetEntriesModel<db::Cidr>;
template class SetEntriesModel<db::App>;

} // namespace routing
