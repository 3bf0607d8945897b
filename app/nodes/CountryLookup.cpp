#include "CountryLookup.h"

#include "HandlerUsability.h"
#include "NodeTestHost.h"
#include "ResultWriter.h"

#include "AppError.h"
#include "OutboundRepository.h"
#include "XApiClient.h"

#include <algorithm>
#include <vector>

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
        co_await m_rechecks.results().flush();
        if (alive.expired()) co_return std::nullopt;
        co_await m_host.reloadShown();
    } catch (const std::exception& e) {
        if (!failure) failure = engine::errorText(e);
    }
    co_return failure;
}

struct CountryLookup::Rechecks {
    QList<db::OutboundHandler> rows;
    qsizetype next = 0;
    QList<db::OutboundHandler> found;  // in the order the rechecks end
};

QCoro::Task<> CountryLookup::lookUp(QList<db::OutboundHandler> rows) {
    const auto work = std::make_shared<Rechecks>();
    work->rows = std::move(rows);
    const std::size_t workers = std::min<std::size_t>(kRechecksAtOnce, static_cast<std::size_t>(work->rows.size()));
    const std::weak_ptr<int> alive = m_alive;
    std::vector<QCoro::Task<>> rechecks;
    rechecks.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) rechecks.push_back(recheckNext(m_rechecks, work, alive));
    for (QCoro::Task<>& recheck : rechecks) co_await std::move(recheck);
    if (alive.expired()) co_return;
    // The rechecks' results were queued, not awaited: stored before the codes that follow them.
    co_await m_rechecks.results().flush();
    const QList<db::OutboundHandler>& found = work->found;
    for (qsizetype first = 0; first < found.size() && !alive.expired(); first += static_cast<qsizetype>(kBatchSize))
        co_await lookUpBatch(found, first);
}

QCoro::Task<> CountryLookup::recheckNext(HandlerUsability& rechecks, std::shared_ptr<Rechecks> work,
                                         std::weak_ptr<int> alive) {
    while (work->next < work->rows.size() && !alive.expired()) {
        db::OutboundHandler row = std::move(work->rows[work->next++]);
        const std::optional<db::OutboundHandler> updated =
            co_await rechecks.updateHandlerUsability(std::move(row), HandlerUsability::Store::queued);
        if (updated && !updated->serverIp.isEmpty()) work->found.push_back(*updated);
    }
}

QCoro::Task<> CountryLookup::lookUpBatch(const QList<db::OutboundHandler>& found, qsizetype first) {
    const qsizetype end = std::min(found.size(), first + static_cast<qsizetype>(kBatchSize));
    x::api::GeoIPRequest request;
    for (qsizetype i = first; i < end; ++i) request.add_ips(found[i].serverIp.toStdString());
    const std::weak_ptr<int> alive = m_alive;
    const x::api::GeoIPResponse answer = co_await m_api.lookupGeoIp(std::move(request));
    if (alive.expired()) co_return;
    ResultWriter& results = m_rechecks.results();
    for (qsizetype i = first; i < end; ++i) {
        const qsizetype index = i - first;
        if (index >= answer.countries_size())
            throw engine::AppError(QStringLiteral("the country lookup answered %1 of %2 addresses")
                                       .arg(answer.countries_size())
                                       .arg(end - first));
        const std::string& code = answer.countries(static_cast<int>(index));
        if (code.empty()) continue;  // the stored code stays
        db::HandlerChanges changes;
        changes.countryCode = QString::fromStdString(code);
        results.add(found[i].id, changes);
    }
}

} // namespace nodes
