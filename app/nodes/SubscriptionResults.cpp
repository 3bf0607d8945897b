/*
 * Turns an update reply into what the user sees: a result line, an action label and the failure
 * detail behind it. The result line counts the reply's failed lines, so it has to be made before
 * takeFailures moves them out.
 */
#include "SubscriptionResults.h"

#include "FailureText.h"

#include "UpdateSubscriptionReply.h"

#include <algorithm>
#include <utility>

namespace nodes {

SubscriptionFailures takeFailures(core_api::UpdateSubscriptionReply& reply) {
    SubscriptionFailures failures;
    for (const auto& [link, reason] : reply.summary.errorreasons())
        failures.subscriptions.append({QString::fromStdString(link), QString::fromStdString(reason)});
    // A protobuf map iterates in no set order; pairs sort by link first, then by reason.
    std::sort(failures.subscriptions.begin(), failures.subscriptions.end());
    // Moves the lines instead of copying a possibly long list, and leaves the reply with an empty
    // one.
    failures.nodes = std::exchange(reply.failedNodes, {});
    return failures;
}

QString subscriptionResultText(const core_api::UpdateSubscriptionReply& reply, const settings::AppLocalizations& texts) {
    const x::api::UpdateSubscriptionResponse& summary = reply.summary;
    return texts.subscriptionsUpdateResult(summary.success(), summary.fail(), summary.successnodes(),
                                           reply.failedNodes.size());
}

QString failureDetailLabel(const SubscriptionFailures& failures, const settings::AppLocalizations& texts) {
    // An empty label stands for no action.
    if (failures.isEmpty()) return QString();
    return texts.text(QStringLiteral("失败详情"), QStringLiteral("Failure detail"));
}

QString subscriptionFailedText(const QString& error, const settings::AppLocalizations& texts) {
    return settings::failureMessage(texts, texts.text(QStringLiteral("订阅更新失败"), QStringLiteral("Failed to update subscription")),
                                    error);
}

} // namespace nodes
