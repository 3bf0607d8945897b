#pragma once

#include "Rows.h"

#include "x/api/api.pb.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace core_api {
class ApiClient;
}

namespace nodes {

class UsabilityPool;

// HandlerUsable calls for many nodes made on threads of their own, one per place of the pool at
// most: the requests are built, the calls made and the answers read there, so the UI thread only
// takes the results, in batches. Made and used on the UI thread.
class RecheckLanes {
public:
    struct Result {
        db::OutboundHandler row;
        std::optional<x::api::HandlerUsableResponse> answer;  // none: the call failed
        QString error;
    };

    RecheckLanes(std::shared_ptr<const core_api::ApiClient> api, UsabilityPool& pool,
                 QList<db::OutboundHandler> rows);
    // Calls still under way are cancelled and the threads joined; rows not yet sent stay so.
    ~RecheckLanes();
    RecheckLanes(const RecheckLanes&) = delete;
    RecheckLanes& operator=(const RecheckLanes&) = delete;

    // Resumes once results are waiting or every lane has ended.
    QCoro::Task<> waitForResults();
    // The results gathered since the last take, in the order their calls ended.
    std::vector<Result> takeResults();
    // Every lane has ended and every result was taken.
    bool isDone() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::vector<std::jthread> m_lanes;
};

} // namespace nodes
