#include "SubscriptionUpdate.h"

#include "FetchRoute.h"
#include "HttpFetch.h"
#include "ShareLinkDecoder.h"
#include "SubscriptionStore.h"
#include "WireBytes.h"

#include <optional>
#include <stdexcept>

namespace devcore {
namespace {

// Tried in the request's order until one answers; the reason names every route that failed,
// and a route's name only when there were several to tell apart.
std::string fetchBody(const std::string& link, const std::vector<FetchRoute>& routes,
                      std::chrono::milliseconds timeout) {
    if (routes.empty()) throw std::runtime_error("no handler of the request is direct or a SOCKS5 node");
    std::string reasons;
    for (const FetchRoute& route : routes) {
        try {
            return HttpFetch::get(link, {.timeout = timeout,
                                         .maxBytes = HttpFetch::kMaxBodyBytes,
                                         .route = route,
                                         .reach = HttpFetch::Reach::anyAddress});
        } catch (const std::runtime_error& error) {
            if (!reasons.empty()) reasons += "; ";
            reasons += routes.size() > 1 ? route.name + ": " + error.what() : std::string(error.what());
        }
    }
    throw std::runtime_error(reasons);
}

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

SubscriptionUpdate::Reply SubscriptionUpdate::run(const x::api::UpdateSubscriptionRequest& request,
                                                  SubscriptionStore& store,
                                                  std::chrono::milliseconds fetchTimeout) {
    x::api::UpdateSubscriptionResponse reply;
    EncodedStrings failed(x::api::UpdateSubscriptionResponse::kFailedNodesFieldNumber);
    const auto chosen = request.all() ? std::nullopt : std::optional<std::int64_t>(request.id());
    const std::vector<FetchRoute> routes = fetchRoutesOf(request.handlers());
    for (const auto& subscription : store.links(chosen)) {
        std::string reason;
        // A body that fails as a whole adds none of its lines.
        const EncodedStrings::Mark before = failed.mark();
        try {
            // Each node is written as it is decoded, so a body of many links is never held as
            // that many messages; a body that fails as a whole leaves the stored rows.
            const std::string body = fetchBody(subscription.link, routes, fetchTimeout);
            const std::size_t nodes = store.updateNodes(
                subscription.id,
                [&](const SubscriptionStore::NodeSink& sink) {
                    sharelinks::ShareLinkDecoder::decode(
                        body, sharelinks::ShareLinkDecoder::kMaxReplyBytes,
                        [&failed](std::string_view line) { failed.add(line); },
                        [&sink](x::OutboundHandlerConfig&& node) { sink(node); });
                },
                nowSeconds());
            if (nodes == 0) {
                reason = "no node in the subscription";
            } else {
                reply.set_success(reply.success() + 1);
                reply.set_successnodes(reply.successnodes() + static_cast<std::int32_t>(nodes));
                continue;
            }
        } catch (const std::exception& error) {
            failed.dropAfter(before);
            reason = error.what();
        }
        reply.set_fail(reply.fail() + 1);
        (*reply.mutable_errorreasons())[subscription.link] = reason;
        try {
            store.markAttempt(subscription.id, nowSeconds());
        } catch (const std::runtime_error& error) {
            (*reply.mutable_errorreasons())[subscription.link] = reason + "; " + error.what();
        }
    }
    return {std::move(reply), failed.take()};
}

} // namespace devcore
