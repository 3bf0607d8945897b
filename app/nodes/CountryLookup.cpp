/*
 * Finds the country codes of nodes: run has lookUp recheck them, group them by server address and
 * ask the core in batches, then stores what was queued and reloads the shown rows. Codes pass
 * through the ResultWriter owned by HandlerUsability, behind the recheck results. After an await
 * the code tests a weak pointer to m_alive, kept in the coroutine's own frame, before it touches a
 * member again.
 */
#include "CountryLookup.h"

#include "HandlerUsability.h"
#include "NodeTestHost.h"
#include "ResultWriter.h"

#include "AppError.h"
#include "OutboundRepository.h"
#include "XApiClient.h"

#include <algorithm>

namespace nodes {

CountryLookup::CountryLookup(NodeTestHost& host, core::XApiClient& api, HandlerUsability& rechecks)
    : m_host(host), m_api(api), m_rechecks(rechecks) {}

QCoro::Task<std::optional<QString>> CountryLookup::run(QList<db::OutboundHandler> rows) {
    std::optional<QString> failure;
    const std::weak_ptr<int> alive = m_alive;
    try {
        co_await lookUp(std::move(rows));
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    if (alive.expired()) co_return std::nullopt;
    // The rechecks have changed the rows also when the lookup failed.
    try {
        // Codes from batches before a failure may still be queued; they must be stored before the
        // reload for it to show them.
        co_await m_rechecks.results().flush();
        if (alive.expired()) co_return std::nullopt;
        co_await m_host.reloadShown();
    } catch (const std::exception& e) {
        // A failure of the lookup itself came first and is the one reported.
        if (!failure) failure = engine::errorText(e);
    }
    co_return failure;
}

QCoro::Task<> CountryLookup::lookUp(QList<db::OutboundHandler> rows) {
    const std::weak_ptr<int> alive = m_alive;
    const QList<HandlerUsability::Address> rechecked = co_await m_rechecks.recheckMany(std::move(rows));
    if (alive.expired()) co_return;
    // The rechecks' results were queued, not awaited: stored before the codes that follow them.
    co_await m_rechecks.results().flush();
    if (alive.expired()) co_return;
    Addresses addresses;
    for (const HandlerUsability::Address& node : rechecked) {
        // Nodes 7 and 9 at one address and 8 at another give two entries in order, with 7 and 9
        // together under the first.
        QList<std::int64_t>& ids = addresses.ids[node.serverIp];
        if (ids.isEmpty()) addresses.order.push_back(node.serverIp);
        ids.push_back(node.id);
    }
    // 2500 addresses make batches from 0, 1000 and 2000, the last with 500; without any address
    // nothing is asked.
    for (qsizetype first = 0; first < addresses.order.size() && !alive.expired();
         first += static_cast<qsizetype>(kBatchSize))
        co_await lookUpBatch(addresses, first);
}

QCoro::Task<> CountryLookup::lookUpBatch(const Addresses& addresses, qsizetype first) {
    const qsizetype end = std::min(addresses.order.size(), first + static_cast<qsizetype>(kBatchSize));
    x::api::GeoIPRequest request;
    for (qsizetype i = first; i < end; ++i) request.add_ips(addresses.order[i].toStdString());
    const std::weak_ptr<int> alive = m_alive;
    const x::api::GeoIPResponse answer = co_await m_api.lookupGeoIp(std::move(request));
    if (alive.expired()) co_return;
    ResultWriter& results = m_rechecks.results();
    for (qsizetype i = first; i < end; ++i) {
        const qsizetype index = i - first;
        // Answers belong to addresses by position alone. With 998 answers for 1000 addresses, the
        // codes among the first 998 are queued before this throws, and run still flushes them.
        if (index >= answer.countries_size())
            throw engine::AppError(QStringLiteral("the country lookup answered %1 of %2 addresses")
                                       .arg(answer.countries_size())
                                       .arg(end - first));
        const std::string& code = answer.countries(static_cast<int>(index));
        if (code.empty()) continue;  // the stored code stays
        db::HandlerChanges changes;
        changes.countryCode = QString::fromStdString(code);
        for (const std::int64_t id : addresses.ids.value(addresses.order[i])) results.add(id, changes);
    }
}

} // namespace nodes
