#include "SubscriptionUpdate.h"

#include "HttpFetch.h"
#include "ShareLinkDecoder.h"
#include "SubscriptionStore.h"

#include <optional>
#include <stdexcept>

namespace devcore {
namespace {

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

x::api::UpdateSubscriptionResponse SubscriptionUpdate::run(
    const x::api::UpdateSubscriptionRequest& request, SubscriptionStore& store,
    std::chrono::milliseconds fetchTimeout) {
    x::api::UpdateSubscriptionResponse reply;
    const auto chosen = request.all() ? std::nullopt : std::optional<std::int64_t>(request.id());
    for (const auto& subscription : store.links(chosen)) {
        std::string reason;
        try {
            const std::string body = HttpFetch::get(subscription.link, fetchTimeout);
            const auto decoded = sharelinks::ShareLinkDecoder::decode(body);
            for (const auto& failed : decoded.failednodes()) reply.add_failednodes(failed);
            if (decoded.handlers_size() == 0) {
                reason = "no node in the subscription";
            } else {
                store.updateNodes(subscription.id, decoded.handlers(), nowSeconds());
                reply.set_success(reply.success() + 1);
                reply.set_successnodes(reply.successnodes() + decoded.handlers_size());
                continue;
            }
        } catch (const std::exception& error) {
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
    return reply;
}

} // namespace devcore
