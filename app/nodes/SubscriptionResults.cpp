#include "SubscriptionResults.h"

#include "x/api/api.pb.h"

#include <algorithm>
#include <memory>

namespace nodes {

SubscriptionFailures takeFailures(x::api::UpdateSubscriptionResponse& reply) {
    SubscriptionFailures failures;
    for (const auto& [link, reason] : reply.errorreasons())
        failures.subscriptions.append({QString::fromStdString(link), QString::fromStdString(reason)});
    std::sort(failures.subscriptions.begin(), failures.subscriptions.end());
    // From the end, each line freed once it is a text: millions of them are never held twice.
    auto& lines = *reply.mutable_failednodes();
    failures.nodes.resize(lines.size());
    for (qsizetype i = failures.nodes.size() - 1; i >= 0; --i) {
        const std::unique_ptr<std::string> line(lines.ReleaseLast());
        failures.nodes[i] = QString::fromStdString(*line);
    }
    return failures;
}

QString subscriptionResultText(const x::api::UpdateSubscriptionResponse& reply, const settings::AppLocalizations& texts) {
    return texts.subscriptionsUpdateResult(reply.success(), reply.fail(), reply.successnodes(), reply.failednodes_size());
}

QString failureDetailLabel(const SubscriptionFailures& failures, const settings::AppLocalizations& texts) {
    if (failures.isEmpty()) return QString();
    return texts.text(QStringLiteral("失败详情"), QStringLiteral("Failure detail"));
}

QString subscriptionFailedText(const QString& error, const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("订阅更新失败："), QStringLiteral("Failed to update subscription: ")) + error;
}

} // namespace nodes
