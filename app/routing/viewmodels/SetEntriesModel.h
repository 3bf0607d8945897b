#pragma once

#include "Generation.h"

#include "Rows.h"

#include "Stream.h"
#include "Subscription.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace db {
class AppDatabase;
}

namespace routing {

template <typename Row>
struct SetEntriesState {
    QString setName;
    QList<Row> rows;  // in table order; until isLoaded, at most the first page of them
    bool isLoaded = false;
    QString error;
    bool operator==(const SetEntriesState&) const = default;
};

// The entry editors' live list of one set: the rows arrive at once and again after every
// committed change, until the editor shows another set or goes. A first page comes ahead of the
// whole list, so a large set shows its first screen while the rest is read. Rows of a set the
// editor no longer shows are dropped, also when they were already on their way.
template <typename Row>
class SetEntriesModel {
public:
    using State = SetEntriesState<Row>;
    static constexpr int kFirstPage = 1000;  // more entries than a screen shows
    explicit SetEntriesModel(db::AppDatabase& database);

    void showSet(QString setName);
    const SetEntriesState<Row>& state() const { return m_state; }
    const engine::ReplayStream<SetEntriesState<Row>>& states() const { return m_states; }

private:
    void publish(SetEntriesState<Row> next);
    QCoro::Task<> showFirstPage(std::uint64_t ticket, QString setName);

    db::AppDatabase& m_database;
    Generation m_generation;
    SetEntriesState<Row> m_state;
    engine::ReplayStream<SetEntriesState<Row>> m_states;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    engine::Subscription m_subscription;  // last: it ends first
};

using DomainEntriesModel = SetEntriesModel<db::GeoDomain>;
using CidrEntriesModel = SetEntriesModel<db::Cidr>;
using AppEntriesModel = SetEntriesModel<db::App>;

extern template class SetEntriesModel<db::GeoDomain>;
extern template class SetEntriesModel<db::Cidr>;
extern template class SetEntriesModel<db::App>;

} // namespace routing
