#pragma once

#include "MessageHost.h"

namespace shell {
class LanguageController;
class SnackBarQueue;
} // namespace shell

namespace core {

// The root view's snack bars, in the language the user reads.
class SnackBarMessageHost final : public MessageHost {
public:
    SnackBarMessageHost(shell::SnackBarQueue& queue, const shell::LanguageController& language);

    std::optional<shell::AppLocalizations> localizations() const override;
    void showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration) override;

private:
    shell::SnackBarQueue& m_queue;
    const shell::LanguageController& m_language;
};

} // namespace core
