#pragma once

#include "AppDatabase.h"
#include "Companions.h"
#include "NodeSource.h"
#include "Rows.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace db {

// Which nodes getHandlers returns; every filter is optional.
struct HandlerFilter {
    std::optional<QString> countryCode{};
    std::optional<std::int64_t> ok{};
    std::optional<bool> selected{};
    std::optional<std::int64_t> subId{};
    std::optional<bool> usable{};  // true keeps nodes not known to be unusable (ok >= 0)
    std::optional<std::int64_t> limit{};
    bool orderBySpeed = false;     // fastest first
};

// The columns updateHandler sets; only those given.
struct HandlerChanges {
    std::optional<QString> countryCode{};
    std::optional<std::int64_t> ok{};
    std::optional<std::int64_t> ping{};
    std::optional<std::int64_t> pingTestTime{};
    std::optional<bool> selected{};
    std::optional<QString> serverIp{};
    std::optional<double> speed{};
    std::optional<std::int64_t> speedTestTime{};
};

struct HandlerResults {
    std::optional<double> speed{};
    std::optional<std::int64_t> ping{};
    std::optional<std::int64_t> ok{};
};

// The one way nodes, node groups and subscriptions are read and written. Holds no state of its
// own: every result is read from the database when asked for.
class OutboundRepository {
public:
    explicit OutboundRepository(AppDatabase& database) : m_database(database) {}

    QCoro::Task<std::optional<OutboundHandler>> getHandler(std::int64_t id);
    // The row as stored, again after each change of the table; none once it is gone.
    LiveQuery<std::optional<OutboundHandler>> watchHandler(std::int64_t id);
    // The rows that have one of the ids, in no particular order: one read for many lookups.
    QCoro::Task<QList<OutboundHandler>> getHandlersByIds(std::vector<std::int64_t> ids);
    QCoro::Task<QList<OutboundHandler>> getHandlers(HandlerFilter filter = {});
    // The rows getHandlers would return, one at a time, each handed to visit on the database's
    // thread and dropped after: a read of tens of thousands of nodes never holds them all.
    QCoro::Task<> visitHandlers(HandlerFilter filter, std::function<void(OutboundHandler&&)> visit);
    // The row after the update; none when nothing was given or no row has the id.
    QCoro::Task<std::optional<OutboundHandler>> updateHandler(std::int64_t id, HandlerChanges changes);
    // Each node's changes in the order given, in one transaction.
    QCoro::Task<> updateHandlers(std::vector<std::pair<std::int64_t, HandlerChanges>> changes);
    QCoro::Task<> setHandlersResult(std::vector<std::int64_t> ids, HandlerResults results);
    // Writes the row's stored fields; its test times and IPv6 results stay.
    QCoro::Task<> replaceHandler(OutboundHandler row);
    QCoro::Task<> setSelectedHandlers(std::vector<std::pair<std::int64_t, OutboundHandlersCompanion>> changes);
    QCoro::Task<> deleteHandlers(std::vector<std::int64_t> ids);

    QCoro::Task<QList<OutboundHandler>> getGroupHandlers(QString group);
    QCoro::Task<QList<OutboundHandler>> getHandlersOf(NodeSource source);
    // The rows of a source (every node for AllNodesSource), made into the caller's own off the
    // caller's thread: sized with their count first, on the database's thread, then take once
    // for each place below it, on any of the threads that decode them while the rest are read.
    // sized comes again, with fewer, should the rows end early.
    struct HandlersTaker {
        std::function<void(qsizetype count)> sized;
        std::function<void(qsizetype place, OutboundHandler&& row)> take;
    };
    QCoro::Task<> takeHandlers(NodeSource source, HandlersTaker taker);
    QCoro::Task<> addHandlerGroup(QString group);
    QCoro::Task<> deleteHandlerGroup(QString group);
    // Stores each node under a new id and adds it to the group, creating the group if needed.
    QCoro::Task<> addHandlersToGroup(QList<OutboundHandler> handlers, QString group);
    QCoro::Task<OutboundHandler> addHandlerToDefaultGroup(OutboundHandler handler);
    // Links the nodes not yet in the group and gives how many it linked; fails for a group that
    // does not exist or an id that names no node.
    QCoro::Task<std::int64_t> addHandlerIdsToGroup(QString group, std::vector<std::int64_t> ids);
    LiveQuery<QList<OutboundHandlerGroup>> watchHandlerGroups();

    QCoro::Task<Subscription> insertSubscription(SubscriptionsCompanion subscription);
    // Fails when no subscription has the id.
    QCoro::Task<Subscription> editSubscription(std::int64_t id, QString link, QString name);
    // The subscription and its nodes, in one transaction.
    QCoro::Task<> deleteSubscriptionWithHandlers(std::int64_t id);
    QCoro::Task<QList<Subscription>> findSubscriptionsByName(QString name);
    LiveQuery<QList<SubscriptionInfo>> watchSubscriptions();

private:
    AppDatabase& m_database;
};

} // namespace db
