/*
 * Builds one update request from the direct handler and a few fast usable nodes, sends it, and
 * hands the worded outcome to the results view. The coroutine suspends twice, for the database and
 * for the core, and checks after each that its object still exists before touching a member.
 */
#include "SubscriptionRequests.h"

#include "DirectHandler.h"
#include "HandlerRows.h"
#include "OutboundRepository.h"
#include "SubscriptionResults.h"
#include "XApiClient.h"

#include "HeapTrim.h"

namespace nodes {

SubscriptionRequests::SubscriptionRequests(core::XApiClient& api, db::OutboundRepository& repository,
                                           SubscriptionResults& results, std::function<void()> changed)
    : m_api(api), m_repository(repository), m_results(results), m_changed(std::move(changed)) {}

QCoro::Task<> SubscriptionRequests::run(bool all, std::int64_t id) {
    // Held in the coroutine's own frame, so it can be asked after the object and its m_life are
    // gone.
    const std::weak_ptr<int> life = m_life;
    x::api::UpdateSubscriptionRequest request;
    if (all) request.set_all(true);
    else request.set_id(static_cast<std::int32_t>(id));
    *request.add_handlers() = core_api::directHandlerConfig();
    db::HandlerFilter filter;
    filter.usable = true;
    filter.orderBySpeed = true;
    filter.limit = kMaxNodes;
    const QList<db::OutboundHandler> nodes = co_await m_repository.getHandlers(filter);
    if (life.expired()) co_return;
    for (const auto& node : nodes) *request.add_handlers() = db::handlerConfigOfRow(node);

    bool large = false;
    {
        // The reply lives only in this block, so its memory is already freed when the heap is
        // trimmed below.
        core_api::UpdateSubscriptionReply reply = co_await m_api.updateSubscription(std::move(request));
        if (life.expired()) co_return;
        // Counted before takeFailures empties failedNodes; 49,000 added nodes and 1,000 failed
        // lines reach the limit.
        large = reply.failedNodes.size() + std::int64_t{reply.summary.successnodes()} >= kLargeReply;
        if (const auto texts = m_results.localizations()) {
            // The text also needs the failed lines' count, so it comes before takeFailures.
            const QString text = subscriptionResultText(reply, *texts);
            SubscriptionFailures failures = takeFailures(reply);
            const QString label = failureDetailLabel(failures, *texts);
            m_results.showResult(text, label, std::move(failures), SubscriptionResults::kResultDuration);
        }
    }
    // Runs even when there was no view to show the result in.
    if (m_changed) m_changed();
    if (large) engine::returnFreedHeapToSystem();
}

} // namespace nodes
