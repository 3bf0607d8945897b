/*
 * Turns requests about nodes, groups and subscriptions into jobs that get the database connection
 * through run, or through watch for results that follow later changes. Each job owns its
 * arguments, moved or copied into its lambda, because it may run after the calling function has
 * returned. Node lists come from one of two statement builders, a filtered select on the node
 * table or a join through the group relations, and the same row reader serves both. Writes made of
 * several statements share one Immediate transaction, so they take effect together or not at all.
 */
#include "OutboundRepository.h"

#include "TableOps.h"
#include "Transaction.h"

#include <QStringList>

namespace db {
namespace {

// Long id lists are split so no statement passes SQLite's limit on bound parameters.
constexpr std::size_t kIdChunk = 500;

const QString kId = QStringLiteral("id");

// Starts from an empty condition and joins one test with AND for each filter that is set, so a
// default filter selects every node. For example, subId 7 with usable true asks for sub_id = 7 AND
// ok >= 0.
CachedStatement selectHandlers(Connection& c, const HandlerFilter& filter) {
    Condition where;
    if (filter.subId) where = where && Condition::equals(QStringLiteral("sub_id"), *filter.subId);
    // Only true narrows the result. A usable of false adds no test, just as if it were unset; it
    // does not ask for the unusable nodes.
    if (filter.usable && *filter.usable) where = where && Condition::atLeast(QStringLiteral("ok"), std::int64_t{0});
    if (filter.ok) where = where && Condition::equals(QStringLiteral("ok"), *filter.ok);
    // The column is compared as an integer, so the flag becomes 1 or 0.
    if (filter.selected) where = where && Condition::equals(QStringLiteral("selected"), std::int64_t{*filter.selected ? 1 : 0});
    if (filter.countryCode) where = where && Condition::equals(QStringLiteral("country_code"), *filter.countryCode);
    SelectOptions options;
    if (filter.orderBySpeed) options.orderByDescending = QStringLiteral("speed");
    options.limit = filter.limit;
    // SQL applies the limit after the sort, so orderBySpeed with a limit of 10 gives the ten
    // fastest matches, not ten arbitrary ones sorted.
    return writer::select(c, OutboundHandlersTable::tableSpec(), where, options);
}

QList<OutboundHandler> queryHandlers(Connection& c, const HandlerFilter& filter) {
    auto statement = selectHandlers(c, filter);
    return readOutboundHandlers(*statement);
}

// The nodes of one group, whose name is the one parameter.
const QString kGroupNodes = QStringLiteral(" FROM \"outbound_handlers\" h INNER JOIN \"outbound_handler_group_relations\" r "
                                           "ON r.\"handler_id\" = h.\"id\" WHERE r.\"group_name\" = ?");

// Lists the node columns in the order of the table's spec, so the reader used for plain selects
// can read this join too. The h. prefix ties each name to the node table and keeps the relation's
// columns out of the result.
CachedStatement groupStatement(Connection& c, const QString& group) {
    QStringList columns;
    for (const auto& column : outboundHandlersSpec().columns) columns << QStringLiteral("h.") + quoted(column.name);
    auto s = c.cached(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + kGroupNodes);
    s->bindText(1, group);
    return s;
}

QList<OutboundHandler> groupHandlers(Connection& c, const QString& group) {
    auto s = groupStatement(c, group);
    return readOutboundHandlers(*s);
}

// Picks the statement for the kind of source: the join for a group, a sub_id filter for a
// subscription, an empty filter for all nodes. countOf repeats these three cases with its own SQL,
// so a change to the rows chosen here must be made there as well.
CachedStatement sourceStatement(Connection& c, const NodeSource& source) {
    if (const auto* group = std::get_if<OutboundHandlerGroup>(&source)) return groupStatement(c, group->name);
    if (const auto* subscription = std::get_if<SubscriptionInfo>(&source))
        return selectHandlers(c, HandlerFilter{.subId = subscription->id});
    return selectHandlers(c, {});
}

// How many rows sourceStatement gives.
qsizetype countOf(Connection& c, const NodeSource& source) {
    // Takes the statement by value, so it is let go as soon as the number is read. A count(*)
    // gives one row even when nothing matches; the 0 is only a fallback for no row at all.
    const auto read = [](CachedStatement s) { return s->step() ? qsizetype(s->columnInt(0)) : 0; };
    // Counts over the same join that delivers the rows. Counting the relations alone could give a
    // larger number, since the join drops a link whose node does not exist.
    if (const auto* group = std::get_if<OutboundHandlerGroup>(&source)) {
        auto s = c.cached(QStringLiteral("SELECT count(*)") + kGroupNodes);
        s->bindText(1, group->name);
        return read(std::move(s));
    }
    if (const auto* subscription = std::get_if<SubscriptionInfo>(&source)) {
        auto s = c.cached(QStringLiteral("SELECT count(*) FROM \"outbound_handlers\" WHERE \"sub_id\" = ?"));
        s->bindInt(1, subscription->id);
        return read(std::move(s));
    }
    return read(c.cached(QStringLiteral("SELECT count(*) FROM \"outbound_handlers\"")));
}

// Callers run this inside the transaction that stored the node, so a link that fails takes the new
// node back with it.
void addToGroup(Connection& c, const QString& group, std::int64_t id) {
    insertInto<OutboundHandlerGroupRelationsTable>(c, OutboundHandlerGroupRelationsCompanion::insert(group, id));
}

} // namespace

// An id without a row is an ordinary outcome here and gives an empty optional, not an error.
QCoro::Task<std::optional<OutboundHandler>> OutboundRepository::getHandler(std::int64_t id) {
    return m_database.run([id](Connection& c) -> std::optional<OutboundHandler> {
        auto rows = selectWhere<OutboundHandlersTable>(c, Condition::equals(kId, id));
        if (rows.isEmpty()) return std::nullopt;
        return std::move(rows.front());
    });
}

// An empty list runs no statement and gives an empty result. An id repeated within one chunk
// yields its row once, but repeated in two chunks it yields the row twice, so callers that need
// unique rows should pass unique ids.
QCoro::Task<QList<OutboundHandler>> OutboundRepository::getHandlersByIds(std::vector<std::int64_t> ids) {
    return m_database.run([ids = std::move(ids)](Connection& c) {
        QList<OutboundHandler> out;
        for (std::size_t first = 0; first < ids.size(); first += kIdChunk) {
            // With 1200 ids the chunks are 0 to 499, 500 to 999 and 1000 to 1199; the minimum cuts
            // the last one short at the end of the list.
            const auto last = std::min(ids.size(), first + kIdChunk);
            const std::vector<std::int64_t> chunk(ids.begin() + static_cast<std::ptrdiff_t>(first),
                                                  ids.begin() + static_cast<std::ptrdiff_t>(last));
            out.append(selectWhere<OutboundHandlersTable>(c, Condition::isIn(kId, chunk)));
        }
        return out;
    });
}

QCoro::Task<QList<OutboundHandler>> OutboundRepository::getHandlers(HandlerFilter filter) {
    return m_database.run([filter = std::move(filter)](Connection& c) { return queryHandlers(c, filter); });
}

// Each row is built just before its visit and handed over as an rvalue, so visit may keep it by
// moving from it. The statement stays open between the calls, so a slow visit prolongs the read.
QCoro::Task<> OutboundRepository::visitHandlers(HandlerFilter filter, std::function<void(OutboundHandler&&)> visit) {
    return m_database.run([filter = std::move(filter), visit = std::move(visit)](Connection& c) {
        auto statement = selectHandlers(c, filter);
        while (statement->step()) visit(OutboundHandlersTable::readRow(*statement, 0));
    });
}

namespace {

// Copies only the fields that are given; the others stay absent from the companion and so out of
// the update. What counts is whether the optional holds something, not its value: an ok of 0 or an
// empty country code is still written.
OutboundHandlersCompanion handlerUpdate(const HandlerChanges& changes) {
    OutboundHandlersCompanion update;
    if (changes.countryCode) update.countryCode = *changes.countryCode;
    if (changes.ok) update.ok = *changes.ok;
    if (changes.ping) update.ping = *changes.ping;
    if (changes.pingTestTime) update.pingTestTime = *changes.pingTestTime;
    if (changes.selected) update.selected = *changes.selected;
    if (changes.serverIp) update.serverIp = *changes.serverIp;
    if (changes.speed) update.speed = *changes.speed;
    if (changes.speedTestTime) update.speedTestTime = *changes.speedTestTime;
    return update;
}

// Must test the same fields as handlerUpdate. A field added there but not here would be lost
// whenever it is the only change, because updateHandlers skips what this calls empty.
bool isEmptyUpdate(const HandlerChanges& changes) {
    return !changes.countryCode && !changes.ok && !changes.ping && !changes.pingTestTime && !changes.selected &&
           !changes.serverIp && !changes.speed && !changes.speedTestTime;
}

} // namespace

// The companion is built before the job is handed over, so the job carries just the id and the
// columns to write. An empty result list becomes an empty optional.
QCoro::Task<std::optional<OutboundHandler>> OutboundRepository::updateHandler(std::int64_t id, HandlerChanges changes) {
    return m_database.run([id, update = handlerUpdate(changes)](Connection& c) -> std::optional<OutboundHandler> {
        auto rows = updateReturning<OutboundHandlersTable>(c, update, Condition::equals(kId, id));
        if (rows.isEmpty()) return std::nullopt;
        return std::move(rows.front());
    });
}

QCoro::Task<> OutboundRepository::updateHandlers(std::vector<std::pair<std::int64_t, HandlerChanges>> changes) {
    return m_database.run([changes = std::move(changes)](Connection& c) {
        // Leaves before the transaction begins, so an empty list does not take SQLite's write
        // lock.
        if (changes.empty()) return;
        inTransaction(c, [&](Connection& t) {
            for (const auto& [id, change] : changes) {
                // SQL has no UPDATE without a column to set, so a change that gives nothing is
                // passed over and the rest still go through. If an id comes twice, both changes
                // apply in turn: ping 80 and then ping 90 leaves 90, while ping 80 and then speed
                // 2.5 leaves both.
                if (isEmptyUpdate(change)) continue;
                updateWhere<OutboundHandlersTable>(t, handlerUpdate(change), Condition::equals(kId, id));
            }
        }, TransactionMode::Immediate);
    });
}

// Writes the same results to every id in the list, unlike updateHandlers, where each node brings
// its own values.
QCoro::Task<> OutboundRepository::setHandlersResult(std::vector<std::int64_t> ids, HandlerResults results) {
    OutboundHandlersCompanion update;
    if (results.speed) update.speed = *results.speed;
    if (results.ping) update.ping = *results.ping;
    if (results.ok) update.ok = *results.ok;
    return m_database.run([ids = std::move(ids), update = std::move(update)](Connection& c) {
        // With no result given there is nothing to set, so the job ends before it opens a
        // transaction.
        if (!update.speed.present() && !update.ping.present() && !update.ok.present()) return;
        inTransaction(c, [&](Connection& t) {
            for (const auto id : ids) updateWhere<OutboundHandlersTable>(t, update, Condition::equals(kId, id));
        }, TransactionMode::Immediate);
    });
}

// Does not check whether a row had the id, so the caller is not told when nothing was replaced.
QCoro::Task<> OutboundRepository::replaceHandler(OutboundHandler row) {
    return m_database.run([row = std::move(row)](Connection& c) {
        updateWhere<OutboundHandlersTable>(c, outboundHandlerToCompanion(row), Condition::equals(kId, row.id));
    });
}

// Applies each companion as it stands, so any column it holds is written, not just the selected
// flag. The shared transaction keeps other connections from seeing the old selection half replaced
// by the new one.
QCoro::Task<> OutboundRepository::setSelectedHandlers(
    std::vector<std::pair<std::int64_t, OutboundHandlersCompanion>> changes) {
    return m_database.run([changes = std::move(changes)](Connection& c) {
        inTransaction(c, [&](Connection& t) {
            for (const auto& [id, update] : changes) updateWhere<OutboundHandlersTable>(t, update, Condition::equals(kId, id));
        }, TransactionMode::Immediate);
    });
}

QCoro::Task<> OutboundRepository::deleteHandlers(std::vector<std::int64_t> ids) {
    return m_database.run([ids = std::move(ids)](Connection& c) {
        if (ids.empty()) return;
        // The transaction spans all chunks: if the third chunk of 1200 ids fails, the first 1000
        // nodes are kept too.
        inTransaction(c, [&](Connection& t) {
            for (std::size_t first = 0; first < ids.size(); first += kIdChunk) {
                const auto last = std::min(ids.size(), first + kIdChunk);
                const std::vector<std::int64_t> chunk(ids.begin() + static_cast<std::ptrdiff_t>(first),
                                                      ids.begin() + static_cast<std::ptrdiff_t>(last));
                deleteWhere<OutboundHandlersTable>(t, Condition::isIn(kId, chunk));
            }
        }, TransactionMode::Immediate);
    });
}

// A group that does not exist gives an empty list, the same as a group without nodes.
QCoro::Task<QList<OutboundHandler>> OutboundRepository::getGroupHandlers(QString group) {
    return m_database.run([group = std::move(group)](Connection& c) { return groupHandlers(c, group); });
}

// Chooses among the same three cases as sourceStatement, but gathers all rows into one list before
// it returns.
QCoro::Task<QList<OutboundHandler>> OutboundRepository::getHandlersOf(NodeSource source) {
    return m_database.run([source = std::move(source)](Connection& c) -> QList<OutboundHandler> {
        if (const auto* group = std::get_if<OutboundHandlerGroup>(&source)) return groupHandlers(c, group->name);
        if (const auto* subscription = std::get_if<SubscriptionInfo>(&source))
            return queryHandlers(c, HandlerFilter{.subId = subscription->id});
        return queryHandlers(c, HandlerFilter{});
    });
}

// Counts first so the caller can make room, then streams the rows into numbered places. The count
// is a promise only within the snapshot, which is why both reads sit between its start and its
// commit.
QCoro::Task<> OutboundRepository::takeHandlers(NodeSource source, HandlersTaker taker) {
    return m_database.run([source = std::move(source), taker = std::move(taker)](Connection& c) {
        // One snapshot for the count and the rows: the core writes to the same file.
        Transaction snapshot(c);
        const qsizetype total = countOf(c, source);
        // Has to come before the first take, because take writes to places that the caller sets up
        // here.
        taker.sized(total);
        // Declared after the snapshot, so the statement is destroyed before the transaction object
        // is.
        auto rows = sourceStatement(c, source);
        // Calls to take may come from several threads at once, so it must not rely on the order of
        // places or on unguarded shared state. The result is the number of rows made: with a total
        // of 1000 and 990 made, the next line calls sized again with 990.
        const qsizetype made = readOutboundHandlers(*rows, total, taker.take);
        if (made != total) taker.sized(made);
        snapshot.commit();
    });
}

QCoro::Task<> OutboundRepository::addHandlerGroup(QString group) {
    return m_database.run([group = std::move(group)](Connection& c) {
        insertInto<OutboundHandlerGroupsTable>(c, OutboundHandlerGroupsCompanion::insert(group));
    });
}

// The statement names only the groups table. What happens to the group's links is up to the
// foreign keys of the schema, which the open sequence switches on.
QCoro::Task<> OutboundRepository::deleteHandlerGroup(QString group) {
    return m_database.run([group = std::move(group)](Connection& c) {
        deleteWhere<OutboundHandlerGroupsTable>(c, Condition::equals(QStringLiteral("name"), group));
    });
}

QCoro::Task<> OutboundRepository::addHandlersToGroup(QList<OutboundHandler> handlers, QString group) {
    return m_database.run([handlers = std::move(handlers), group = std::move(group)](Connection& c) {
        inTransaction(c, [&](Connection& t) {
            // The look-up and the insert share an Immediate transaction, which holds the write
            // lock from its start, so no other writer can create the group in between.
            const auto existing =
                selectWhere<OutboundHandlerGroupsTable>(t, Condition::equals(QStringLiteral("name"), group));
            if (existing.isEmpty())
                insertInto<OutboundHandlerGroupsTable>(t, OutboundHandlerGroupsCompanion::insert(group));
            for (const auto& handler : handlers) {
                // The link uses the id of the row that was stored, not the one in the handler
                // passed in. A handler for which no row comes back is skipped, and the others are
                // still added.
                const auto row = insertRowReturning<OutboundHandlersTable>(t, handler);
                if (row) addToGroup(t, group, row->id);
            }
        }, TransactionMode::Immediate);
    });
}

// Unlike addHandlersToGroup, this treats a node that was not stored as an error, since the caller
// is owed the stored row. It also does not create the group when it is missing.
QCoro::Task<OutboundHandler> OutboundRepository::addHandlerToDefaultGroup(OutboundHandler handler) {
    return m_database.run([handler = std::move(handler)](Connection& c) {
        return inTransaction(c, [&](Connection& t) {
            auto row = insertRowReturning<OutboundHandlersTable>(t, handler);
            if (!row) throw engine::AppError(QStringLiteral("The node was not stored"));
            addToGroup(t, QStringLiteral("default"), row->id);
            // Moves the node out of the optional, so the lambda's deduced return type is the node
            // itself, as the task requires.
            return std::move(*row);
        }, TransactionMode::Immediate);
    });
}

QCoro::Task<std::int64_t> OutboundRepository::addHandlerIdsToGroup(QString group, std::vector<std::int64_t> ids) {
    return m_database.run([group = std::move(group), ids = std::move(ids)](Connection& c) {
        return inTransaction(c, [&](Connection& t) {
            // Checked up front so that an unknown group fails with a message that names it, before
            // any link is written.
            if (selectWhere<OutboundHandlerGroupsTable>(t, Condition::equals(QStringLiteral("name"), group)).isEmpty())
                throw engine::AppError(QStringLiteral("No node group is named ") + group);
            // A node already in the group, or named twice, is linked once.
            auto s = t.cached(QStringLiteral("INSERT OR IGNORE INTO \"outbound_handler_group_relations\" "
                                             "(\"group_name\", \"handler_id\") VALUES (?, ?)"));
            // An ignored insert changes no rows, so the sum counts new links only. For ids 4, 4
            // and 9, with 9 already in the group, it adds 1, 0 and 0 and returns 1.
            std::int64_t added = 0;
            for (const auto id : ids) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so this comes first in each round.
                s->reset();
                s->bindText(1, group);
                s->bindInt(2, id);
                // OR IGNORE covers duplicate keys but not foreign keys: an id that breaks one
                // still fails, and the links made before it are undone.
                s->run();
                added += t.changes();
            }
            return added;
        }, TransactionMode::Immediate);
    });
}

LiveQuery<std::optional<OutboundHandler>> OutboundRepository::watchHandler(std::int64_t id) {
    // The table named here decides when the read runs again, so a query that came to read a second
    // table would have to name that one too.
    return m_database.watch<std::optional<OutboundHandler>>(
        {outboundHandlersSpec().sqlName}, [id](Connection& c) -> std::optional<OutboundHandler> {
            auto rows = selectWhere<OutboundHandlersTable>(c, Condition::equals(kId, id));
            if (rows.isEmpty()) return std::nullopt;
            return std::move(rows.front());
        });
}

// Follows the groups table alone; linking a node to an existing group writes to the relations
// table, which is not named here.
LiveQuery<QList<OutboundHandlerGroup>> OutboundRepository::watchHandlerGroups() {
    return m_database.watch<QList<OutboundHandlerGroup>>(
        {outboundHandlerGroupsSpec().sqlName}, [](Connection& c) { return selectWhere<OutboundHandlerGroupsTable>(c); });
}

// An insert that gives no row back becomes an error, so a caller that gets a result can rely on
// its being the stored row.
QCoro::Task<Subscription> OutboundRepository::insertSubscription(SubscriptionsCompanion subscription) {
    return m_database.run([subscription = std::move(subscription)](Connection& c) {
        auto row = insertReturning<SubscriptionsTable>(c, subscription);
        if (!row) throw engine::AppError(QStringLiteral("The subscription was not stored"));
        return std::move(*row);
    });
}

QCoro::Task<Subscription> OutboundRepository::editSubscription(std::int64_t id, QString link, QString name) {
    return m_database.run([id, link = std::move(link), name = std::move(name)](Connection& c) {
        // Sets the name and link and leaves the other columns out. Designated initialisers must
        // follow the order in which the companion declares its fields, so the two cannot be
        // swapped freely.
        auto rows = updateReturning<SubscriptionsTable>(c, {.name = name, .link = link}, Condition::equals(kId, id));
        if (rows.isEmpty()) throw engine::AppError(QStringLiteral("No subscription has the id %1").arg(id));
        return std::move(rows.front());
    });
}

// The nodes are matched by their sub_id, not through the subscription's row, so they are removed
// even if that row is already gone.
QCoro::Task<> OutboundRepository::deleteSubscriptionWithHandlers(std::int64_t id) {
    return m_database.run([id](Connection& c) {
        // One transaction: a failure between the two deletes must not leave the nodes behind.
        inTransaction(c, [&](Connection& t) {
            deleteWhere<SubscriptionsTable>(t, Condition::equals(kId, id));
            deleteWhere<OutboundHandlersTable>(t, Condition::equals(QStringLiteral("sub_id"), id));
        }, TransactionMode::Immediate);
    });
}

// Returns a list because several subscriptions may match; no match gives an empty one.
QCoro::Task<QList<Subscription>> OutboundRepository::findSubscriptionsByName(QString name) {
    return m_database.run([name = std::move(name)](Connection& c) {
        return selectWhere<SubscriptionsTable>(c, Condition::equals(QStringLiteral("name"), name));
    });
}

LiveQuery<QList<SubscriptionInfo>> OutboundRepository::watchSubscriptions() {
    return m_database.watch<QList<SubscriptionInfo>>({subscriptionsSpec().sqlName}, [](Connection& c) {
        QList<SubscriptionInfo> infos;
        // The loop keeps the temporary list alive until it ends, so each row can be moved out of
        // it instead of copied.
        for (auto& row : selectWhere<SubscriptionsTable>(c)) infos.push_back(SubscriptionInfo(std::move(row)));
        return infos;
    });
}

} // namespace db
