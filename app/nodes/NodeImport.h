#pragma once

#include "AppLocalizations.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace core {
class XApiClient;
}
namespace db {
class OutboundRepository;
}

namespace nodes {

class NodeListController;

// Where a subscription the user gave is stored (and then fetched).
class SubscriptionSink {
public:
    virtual ~SubscriptionSink() = default;
    virtual void addSubscription(const QString& name, const QString& link) = 0;
};

// What the import shows and asks, on the root view: its short messages and its prompts.
class ImportFeedback {
public:
    virtual ~ImportFeedback() = default;
    // None while there is no root view to show messages in.
    virtual std::optional<settings::AppLocalizations> localizations() const = 0;
    virtual void showMessage(const QString& text, std::chrono::milliseconds duration) = 0;
    // A message with an action that lists the lines the core could not read.
    virtual void showResult(const QString& text, const QString& actionLabel, QStringList failedLines,
                            std::chrono::milliseconds duration) = 0;
    // "Getting Nodes/Subscriptions" while the import runs: it gives way to every other message.
    virtual void showProgress(const QString& text, std::chrono::milliseconds duration) = 0;
    // Takes the progress message away, shown or waiting; other messages stay.
    virtual void dismissMessage() = 0;
    // The text entered under the title, or none when the prompt was cancelled.
    virtual QCoro::Task<std::optional<QString>> promptText(QString title) = 0;
};

struct ImportServices {
    NodeListController& nodes;
    SubscriptionSink& subscriptions;
    db::OutboundRepository& repository;
    core::XApiClient& api;
    ImportFeedback& feedback;
};

inline constexpr std::chrono::milliseconds kImportMessageDuration{4000};
inline constexpr std::chrono::milliseconds kImportProgressDuration{10000};
inline constexpr std::chrono::milliseconds kImportFailureDuration{10000};
// The most clipboard text sent to the core at once, in UTF-8 bytes.
inline constexpr qsizetype kMaxImportTextBytes = 16 * 1024 * 1024;

// Takes a subscription link (text beginning with "http") or share links from the clipboard.
// A link is stored under the remark the user gives, else "Sub <n>"; several lines of links each
// under a "Sub <n>" of its own, with a word on how many were added and skipped; share links go whole to the
// core's decoder and their nodes into the group the user names, else "default". The result is
// shown once the nodes are stored. Every failure is shown; none leaves this task.
QCoro::Task<> importNodesFromText(QString text, ImportServices services);

// The texts the import shows, for its callers and tests.
QString clipboardEmptyText(const settings::AppLocalizations& texts);
// skipped: the lines that were no subscription address.
QString subscriptionsAddedText(const settings::AppLocalizations& texts, qsizetype added, qsizetype skipped);
QString qrDecodeFailedText(const settings::AppLocalizations& texts);
// A picture that holds no QR code.
QString noQrCodeText(const settings::AppLocalizations& texts);
QString importFailedText(const settings::AppLocalizations& texts);
QString importTooLargeText(const settings::AppLocalizations& texts);
QString gettingNodesText(const settings::AppLocalizations& texts);
QString failedNodesTitle(const settings::AppLocalizations& texts);

} // namespace nodes
