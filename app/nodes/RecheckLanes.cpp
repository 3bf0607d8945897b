/*
 * Makes usability calls on worker threads and hands the answers to the UI thread in batches. Each
 * lane repeats one pass: take a place in the pool, take the next row, make the blocking call, add
 * the result. The UI side alternates waitForResults and takeResults until isDone. Both sides meet
 * in Shared, which the lanes co-own and whose mutex guards the rows, the results, the lane count
 * and the wake promise.
 */
#include "RecheckLanes.h"

#include "UsabilityPool.h"

#include "ApiClient.h"
#include "AppError.h"
#include "Executor.h"
#include "HandlerRows.h"
#include "SharedPromise.h"

#include <QCoroTimer>

#include <algorithm>
#include <mutex>
#include <utility>

namespace nodes {
namespace {

// Calls to nodes that refuse at once end thousands a second: one wake of the UI thread then takes
// what gathered meanwhile, instead of a wake for each.
constexpr std::chrono::milliseconds kGather(20);

} // namespace

struct RecheckLanes::Shared {
    std::shared_ptr<const core_api::ApiClient> api;
    UsabilityPool::Places places;
    std::mutex mutex;
    QList<db::OutboundHandler> rows;
    qsizetype next = 0;
    std::vector<Result> results;
    std::size_t lanesRunning = 0;
    // Set while the UI thread waits; the lane that has news posts it.
    std::shared_ptr<engine::SharedPromise<void>> wake;

    Shared(std::shared_ptr<const core_api::ApiClient> a, UsabilityPool::Places p, QList<db::OutboundHandler> r)
        : api(std::move(a)), places(std::move(p)), rows(std::move(r)) {}

    std::optional<db::OutboundHandler> takeRow() {
        const std::lock_guard lock(mutex);
        if (next >= rows.size()) return std::nullopt;
        return std::move(rows[next++]);
    }
    // Under the lock: wakes the waiting UI thread, once.
    void wakeLocked() {
        if (!wake) return;
        // Moving wake out leaves it empty, so results that follow post nothing until the UI thread
        // waits again.
        engine::postToUi([promise = std::move(wake)] { promise->setValue(); });
        wake.reset();
    }
    void add(Result result) {
        const std::lock_guard lock(mutex);
        results.push_back(std::move(result));
        wakeLocked();
    }
    void laneEnded() {
        const std::lock_guard lock(mutex);
        --lanesRunning;
        // Without this a waiter would sleep forever when the lanes end with no new result.
        if (lanesRunning == 0) wakeLocked();
    }
};

RecheckLanes::RecheckLanes(std::shared_ptr<const core_api::ApiClient> api, UsabilityPool::Places places,
                           QList<db::OutboundHandler> rows, std::stop_token owner)
    : m_shared(std::make_shared<Shared>(std::move(api), std::move(places), std::move(rows))) {
    // 8 places and 3 rows make 3 lanes; no rows make none, and isDone is true at once.
    const auto lanes =
        std::min<std::size_t>(m_shared->places.size(), static_cast<std::size_t>(m_shared->rows.size()));
    // Set before any lane starts, since a quick lane may count down at once.
    m_shared->lanesRunning = lanes;
    m_lanes.reserve(lanes);
    for (std::size_t i = 0; i < lanes; ++i)
        m_lanes.emplace_back([shared = m_shared](std::stop_token stop) {
            // A lane that cannot place a call leaves its rows unchecked, as a failed call would.
            while (!stop.stop_requested()) {
                // The place comes before the row, so a lane stopped while waiting for one has
                // taken no row.
                const std::unique_ptr<UsabilityPool::Place> place = shared->places.take(stop);
                if (!place) break;
                std::optional<db::OutboundHandler> row = shared->takeRow();
                if (!row) break;
                Result result;
                try {
                    x::api::HandlerUsableRequest request;
                    *request.mutable_handler() = db::handlerConfigOfRow(*row);
                    result.answer = shared->api->handlerUsableBlocking(request, stop);
                } catch (const std::exception& e) {
                    // An exception leaving the thread would end the program, so it becomes the
                    // result's error.
                    result.error = engine::errorText(e);
                }
                result.id = row->id;
                row.reset();
                shared->add(std::move(result));
            }
            shared->laneEnded();
        });
    // Set up last: it runs at once if the stop was already requested, and it walks m_lanes.
    m_ownerStop.emplace(std::move(owner), std::function<void()>([this] {
        for (std::jthread& lane : m_lanes) lane.request_stop();
    }));
}

RecheckLanes::~RecheckLanes() {
    // First, because this waits for a callback running on another thread, which still uses
    // m_lanes.
    m_ownerStop.reset();
    // All lanes are told before the first join, so they end side by side.
    for (std::jthread& lane : m_lanes) lane.request_stop();
    // Each jthread joins as it goes.
}

QCoro::Task<> RecheckLanes::waitForResults() {
    std::shared_ptr<engine::SharedPromise<void>> wake;
    {
        const std::lock_guard lock(m_shared->mutex);
        // Check and promise share one lock; a result added between them would otherwise wake
        // nobody.
        if (!m_shared->results.empty() || m_shared->lanesRunning == 0) co_return;
        wake = m_shared->wake = std::make_shared<engine::SharedPromise<void>>();
    }
    auto woken = wake->wait();
    co_await woken;
    bool running = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        running = m_shared->lanesRunning > 0;
    }
    // Slept only while lanes run, as nothing more comes after the last has ended.
    if (running) co_await QCoro::sleepFor(kGather);
}

std::vector<RecheckLanes::Result> RecheckLanes::takeResults() {
    const std::lock_guard lock(m_shared->mutex);
    return std::exchange(m_shared->results, {});
}

bool RecheckLanes::isDone() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->lanesRunning == 0 && m_shared->results.empty();
}

} // namespace nodes
