#pragma once

#include "AppLocalizations.h"
#include "TextLines.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace core_api {
struct UpdateSubscriptionReply;
}

namespace nodes {

// What an update request could not do: each failed subscription's link with the core's reason,
// and the entries the core could not read.
struct SubscriptionFailures {
    QList<std::pair<QString, QString>> subscriptions;
    engine::TextLines nodes;
    bool isEmpty() const { return subscriptions.isEmpty() && nodes.isEmpty(); }
    bool operator==(const SubscriptionFailures&) const = default;
};

// The failures of a reply, its failed lines taken out of it; subscriptions in the order of their
// links, so a list reads the same each time it is opened.
SubscriptionFailures takeFailures(core_api::UpdateSubscriptionReply& reply);

// The snack bar's line for a reply, and the label of its action (empty without failures).
QString subscriptionResultText(const core_api::UpdateSubscriptionReply& reply, const settings::AppLocalizations& texts);
QString failureDetailLabel(const SubscriptionFailures& failures, const settings::AppLocalizations& texts);
// A request that did not reach its end, with the reason.
QString subscriptionFailedText(const QString& error, const settings::AppLocalizations& texts);

// Where the subscription updater tells the user how an update went.
class SubscriptionResults {
public:
    static constexpr std::chrono::milliseconds kResultDuration{4000};

    virtual ~SubscriptionResults() = default;
    // None while there is no root view to show messages in.
    virtual std::optional<settings::AppLocalizations> localizations() const = 0;
    // The result line; an action with a label opens the failure detail.
    virtual void showResult(const QString& text, const QString& actionLabel, SubscriptionFailures failures,
                            std::chrono::milliseconds duration) = 0;
    virtual void showMessage(const QString& text) = 0;
};

} // namespace nodes
