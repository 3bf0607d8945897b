#pragma once

#include "Rows.h"
#include "UsabilityPool.h"

#include "x/api/api.pb.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
#include <stop_token>
#include <optional>
#include <thread>
#include <vector>

namespace core_api {
class ApiClient;
}

namespace nodes {

// HandlerUsable calls for many nodes made on threads of their own, one per place of the pool at
// most: the requests are built, the calls made and the answers read there, so the UI thread only
// takes the results, in batches. Made and used on the UI thread.
class RecheckLanes {
public:
    // The rows themselves stay on the lanes' threads, which free them.
    struct Result {
        std::int64_t id = 0;
        std::optional<x::api::HandlerUsableResponse> answer;  // none: the call failed
        QString error;
    };

    // A stop requested through owner, or the pool closing, ends the lanes early, as their going
    // does: calls under way are cancelled and rows not yet sent stay so.
    RecheckLanes(std::shared_ptr<const core_api::ApiClient> api, UsabilityPool::Places places,
                 QList<db::OutboundHandler> rows, std::stop_token owner);
    ~RecheckLanes();
    RecheckLanes(const RecheckLanes&) = delete;
    RecheckLanes& operator=(const RecheckLanes&) = delete;

    // Resumes once results are waiting or every lane has ended; results that come while lanes run
    // are gathered a little longer, so each wake of the UI thread takes many.
    QCoro::Task<> waitForResults();
    // The results gathered since the last take, in the order their calls ended.
    std::vector<Result> takeResults();
    // Every lane has ended and every result was taken.
    bool isDone() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::vector<std::jthread> m_lanes;
    std::optional<std::stop_callback<std::function<void()>>> m_ownerStop;
};

} // namespace nodes
