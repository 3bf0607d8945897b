#pragma once

#include "AppLocalizations.h"

#include <QString>

#include <optional>

namespace settings {

// A failure as the user reads it: what went wrong and what to do, in the interface's language,
// and the raw reason (the core's, the system's or a library's) kept as a detail below it.
struct FailureText {
    QString message;
    QString detail;
    // False when the reason is of no class known here and the message is the general one.
    bool isKnown = true;
    // A command the advice tells the user to run, which the message lets them copy.
    QString command{};
    bool operator==(const FailureText&) const = default;
};

// The reason without what wrappers put before it ("Exception: ").
QString bareReason(const QString& reason);

// Explains a raw reason; rpcCode is the gRPC status code where the reason came from a call.
FailureText explainFailure(const AppLocalizations& texts, const QString& reason,
                           std::optional<int> rpcCode = std::nullopt);

// The whole text of a message: the lead ("启动失败" / "Failed to start"), the explanation, and
// the raw reason on a line of its own. An empty lead leaves the explanation alone.
QString failureMessage(const AppLocalizations& texts, const QString& lead, const QString& reason,
                       std::optional<int> rpcCode = std::nullopt);

// The same for an explanation made by the caller (advice that names this program's path).
QString failureMessage(const AppLocalizations& texts, const QString& lead, const FailureText& failure);

// What a link no program on the desktop took says, with the address for the user to copy.
QString cannotOpenLinkText(const AppLocalizations& texts, const QString& address);

// The label of the detail line, so readers of a message can tell the reason from the text.
QString failureDetailLabel(const AppLocalizations& texts);

} // namespace settings
