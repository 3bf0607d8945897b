#pragma once

#include "Rows.h"

#include "x/router.pb.h"

#include "AppDatabase.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace nodes {

// The selector rows and their three relation tables. Every call reads or writes the database
// when awaited; nothing is kept here.
class SelectorStore {
public:
    explicit SelectorStore(db::AppDatabase& database) : m_database(database) {}

    // Every selector in stored order.
    QCoro::Task<QList<db::HandlerSelector>> loadSelectors();
    // False when a selector of that name is stored already; nothing is written then.
    QCoro::Task<bool> insertSelector(QString name, x::SelectorConfig config);
    // The configuration stored under the configuration's tag.
    QCoro::Task<> writeConfig(x::SelectorConfig config);
    // The selector's stored configuration, its tag its row's name; none when no row has the name.
    QCoro::Task<std::optional<x::SelectorConfig>> readConfig(QString name);
    // The same, again after every change of the selectors' rows.
    db::LiveQuery<std::optional<x::SelectorConfig>> watchConfig(QString name);
    // Its relation rows go with it; the number of selectors deleted.
    QCoro::Task<int> deleteSelector(QString name);

    // Selected adds the relation row (once), deselected removes it.
    QCoro::Task<> setHandlerRelation(QString selector, std::int64_t handlerId, bool selected);
    QCoro::Task<> setGroupRelation(QString selector, QString group, bool selected);
    QCoro::Task<> setSubscriptionRelation(QString selector, std::int64_t subscriptionId, bool selected);

private:
    db::AppDatabase& m_database;
};

} // namespace nodes
