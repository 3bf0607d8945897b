/*
 * Reads and writes selector rows and the three tables that relate a selector to handlers, groups
 * and subscriptions. The methods pack their arguments into a function that works on a connection
 * and give it to the database, which runs it when awaited or, for watchConfig, again after
 * changes. A selector is found by its name throughout: the configuration's tag serves as that name
 * when writing, and the relation rows carry it in selector_name.
 */
#include "SelectorStore.h"

#include "AppDatabase.h"
#include "Condition.h"
#include "TableOps.h"

namespace nodes {
namespace {

const QString kSelectorName = QStringLiteral("selector_name");

db::Condition selectorIs(const QString& selector) { return db::Condition::equals(kSelectorName, selector); }

std::optional<x::SelectorConfig> storedConfig(db::Connection& c, const QString& name) {
    const auto rows = db::selectWhere<db::HandlerSelectorsTable>(c, db::Condition::equals(QStringLiteral("name"), name));
    if (rows.isEmpty()) return std::nullopt;
    x::SelectorConfig config = rows.front().config;
    // The row's name replaces whatever tag the stored configuration holds. writeConfig finds its
    // row by the tag, so a differing tag would send a later write to the wrong row.
    config.set_tag(name.toStdString());
    return config;
}

// Inserts or deletes one relation row; the relation's primary key keeps a second insert out.
template <typename Table>
void setRelation(db::Connection& c, const typename Table::Companion& row, const db::Condition& match, bool selected) {
    if (selected)
        db::insertInto<Table>(c, row, db::InsertMode::OrIgnore);
    else
        db::deleteWhere<Table>(c, match);
}

} // namespace

QCoro::Task<QList<db::HandlerSelector>> SelectorStore::loadSelectors() {
    const auto query = [](db::Connection& c) { return db::selectWhere<db::HandlerSelectorsTable>(c); };
    co_return co_await m_database.run(query);
}

QCoro::Task<bool> SelectorStore::insertSelector(QString name, x::SelectorConfig config) {
    const auto insert =
        [row = db::HandlerSelectorsCompanion::insert(std::move(name), std::move(config))](db::Connection& c) {
            // With OrIgnore a name already taken raises no error but returns no row, and that
            // missing row becomes the false result.
            return db::insertReturning<db::HandlerSelectorsTable>(c, row, db::InsertMode::OrIgnore).has_value();
        };
    co_return co_await m_database.run(insert);
}

QCoro::Task<> SelectorStore::writeConfig(x::SelectorConfig config) {
    // Taken before the configuration is moved into the update below, which would leave the tag
    // unreliable.
    const QString name = QString::fromStdString(config.tag());
    db::HandlerSelectorsCompanion update;
    update.config = std::move(config);
    const auto write = [name, update](db::Connection& c) {
        // An update without a matching row changes nothing and inserts nothing, so a late change
        // cannot bring back a deleted selector.
        db::updateWhere<db::HandlerSelectorsTable>(c, update, db::Condition::equals(QStringLiteral("name"), name));
    };
    co_await m_database.run(write);
}

QCoro::Task<std::optional<x::SelectorConfig>> SelectorStore::readConfig(QString name) {
    const auto read = [name](db::Connection& c) { return storedConfig(c, name); };
    co_return co_await m_database.run(read);
}

db::LiveQuery<std::optional<x::SelectorConfig>> SelectorStore::watchConfig(QString name) {
    // The watch is on the whole table, so a write to another selector can run this query again
    // with an unchanged result; SelectorEdits::showStored filters those out.
    return m_database.watch<std::optional<x::SelectorConfig>>(
        {db::handlerSelectorsSpec().sqlName}, [name](db::Connection& c) { return storedConfig(c, name); });
}

QCoro::Task<int> SelectorStore::deleteSelector(QString name) {
    const auto remove = [name](db::Connection& c) {
        // Names the selectors table alone; the relation rows go by the database's cascade. The
        // count is 0 when no row has the name.
        return db::deleteWhere<db::HandlerSelectorsTable>(c, db::Condition::equals(QStringLiteral("name"), name));
    };
    co_return co_await m_database.run(remove);
}

QCoro::Task<> SelectorStore::setHandlerRelation(QString selector, std::int64_t handlerId, bool selected) {
    const auto write = [selector, handlerId, selected](db::Connection& c) {
        setRelation<db::SelectorHandlerRelationsTable>(
            c, db::SelectorHandlerRelationsCompanion::insert(selector, handlerId),
            selectorIs(selector) && db::Condition::equals(QStringLiteral("handler_id"), handlerId), selected);
    };
    co_await m_database.run(write);
}

QCoro::Task<> SelectorStore::setGroupRelation(QString selector, QString group, bool selected) {
    const auto write = [selector, group, selected](db::Connection& c) {
        setRelation<db::SelectorHandlerGroupRelationsTable>(
            c, db::SelectorHandlerGroupRelationsCompanion::insert(selector, group),
            selectorIs(selector) && db::Condition::equals(QStringLiteral("group_name"), group), selected);
    };
    co_await m_database.run(write);
}

QCoro::Task<> SelectorStore::setSubscriptionRelation(QString selector, std::int64_t subscriptionId, bool selected) {
    const auto write = [selector, subscriptionId, selected](db::Connection& c) {
        setRelation<db::SelectorSubscriptionRelationsTable>(
            c, db::SelectorSubscriptionRelationsCompanion::insert(selector, subscriptionId),
            selectorIs(selector) && db::Condition::equals(QStringLiteral("subscription_id"), subscriptionId), selected);
    };
    co_await m_database.run(write);
}

} // namespace nodes
