/*
 * Feeds an entry editor with the rows of one named set, for domains, CIDRs and apps alike. showSet
 * ends the previous live query, takes a new ticket and starts two reads of the same set: a bounded
 * first page and the full live query. Both end in publish, which keeps the state and pushes it to
 * the stream. The ticket ties a result to the call that asked for it, and isLoaded says that the
 * full list or an error has arrived.
 */
#include "SetEntriesModel.h"

#include "AppDatabase.h"
#include "AppError.h"
#include "TableOps.h"

#include "Detach.h"

#include <utility>

namespace routing {

namespace {

// Where each kind of entry lives; the set-name columns are indexed.
template <typename Row>
struct EntryTable;
// The primary template is only declared, so a row type without a specialisation here fails to
// compile.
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
    // Queued on the worker ahead of the live query's first read, so it arrives first.
    engine::detach(showFirstPage(ticket, setName), QStringLiteral("first page of ") + Entries::name());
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
QCoro::Task<> SetEntriesModel<Row>::showFirstPage(std::uint64_t ticket, QString setName) {
    using Entries = EntryTable<Row>;
    // Taken before the wait: afterwards the model may be gone, so this is tested before a member
    // is read.
    const std::weak_ptr<bool> alive = m_alive;
    // The same WHERE as the live query, so the page is the head of its list.
    auto read = [setName](db::Connection& connection) {
        return db::selectWhere<typename Entries::Table>(connection, db::Condition::equals(Entries::setColumn(), setName),
                                                        db::SelectOptions{false, {}, kFirstPage});
    };
    auto reading = m_database.run(std::move(read));
    QList<Row> rows = co_await reading;
    // The live query sets isLoaded on an error too, so a late page neither shortens a full list
    // nor hides an error.
    if (alive.expired() || !m_generation.isCurrent(ticket) || m_state.isLoaded) co_return;
    publish(SetEntriesState<Row>{setName, std::move(rows), false, {}});
}

template <typename Row>
void SetEntriesModel<Row>::publish(SetEntriesState<Row> next) {
    // A commit that leaves this set's rows as they were yields an equal state, and subscribers
    // hear nothing.
    if (next == m_state) return;
    m_state = std::move(next);
    m_states.push(m_state);
}

template class SetEntriesModel<db::GeoDomain>;
template class SetEntriesModel<db::Cidr>;
template class SetEntriesModel<db::App>;

} // namespace routing
