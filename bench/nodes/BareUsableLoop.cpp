/*
 * Sends a list of requests through a fixed number of coroutines that share one index and one
 * tally. Each takes the next request as soon as its own call ends, so a slow call holds up only
 * its own coroutine.
 */
#include "BareUsableLoop.h"

#include "XApiClient.h"

#include <exception>

namespace bench {
namespace {

QCoro::Task<> callInTurn(core::XApiClient& api, const std::vector<x::api::HandlerUsableRequest>& requests,
                         std::size_t& next, BareLoopCount& count) {
    while (next < requests.size()) {
        // No suspension lies between the bounds check and the increment, so coroutines on one
        // thread never take the same request.
        x::api::HandlerUsableRequest request = requests[next++];
        bool isFailed = false;
        x::api::HandlerUsableResponse reply;
        try {
            reply = co_await api.handlerUsable(std::move(request));
        } catch (const std::exception&) {
            isFailed = true;  // counted: the run is checked for none
        }
        if (isFailed) ++count.failed;
        else if (reply.ping() > 0) ++count.usable;
        else ++count.unusable;
    }
}

} // namespace

QCoro::Task<BareLoopCount> callUsableLoop(core::XApiClient& api,
                                          const std::vector<x::api::HandlerUsableRequest>& requests,
                                          std::size_t concurrency) {
    BareLoopCount count;
    std::size_t next = 0;
    std::vector<QCoro::Task<>> callers;
    callers.reserve(concurrency);
    for (std::size_t i = 0; i < concurrency; ++i) callers.push_back(callInTurn(api, requests, next, count));
    // QCoro tasks start when created, so this only waits for them to finish; they hold references
    // to next and count in this frame, which must outlive them.
    for (QCoro::Task<>& caller : callers) co_await std::move(caller);
    co_return count;
}

} // namespace bench
