#pragma once

#include "AppLocalizations.h"

#include <QString>

#include <chrono>
#include <optional>

namespace core {

// Where the controllers show short messages, in the current language.
class MessageHost {
public:
    virtual ~MessageHost() = default;
    // The root localisation; none while there is no root view to show messages in.
    virtual std::optional<settings::AppLocalizations> localizations() const = 0;
    virtual void showSnackBar(const QString& text,
                              std::optional<std::chrono::milliseconds> duration = std::nullopt) = 0;
    // Advice with a command to run: stays until dismissed, the command there to copy. Without
    // a way to copy, the text alone.
    virtual void showCommand(const QString& text, const QString& command);

    // Shows the text of the current language; nothing without a root localisation.
    void showLocalized(const QString& zh, const QString& en);
    void showLocalizedCommand(const QString& zh, const QString& en, const QString& command);
    // Shows a text that is the same in both languages (an error's text), on the same terms.
    void showText(const QString& text, std::optional<std::chrono::milliseconds> duration = std::nullopt);
    // A failure: the lead of the current language, what the raw reason means, and the reason
    // itself on a line below.
    void showFailure(const QString& zhLead, const QString& enLead, const QString& reason,
                     std::optional<std::chrono::milliseconds> duration = std::nullopt);
};

} // namespace core
