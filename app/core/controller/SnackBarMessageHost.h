#pragma once

#include "MessageHost.h"

namespace settings {
class LanguageController;
class SnackBarQueue;
} // namespace settings

namespace core {

// The root view's snack bars, in the language the user reads.
class SnackBarMessageHost final : public MessageHost {
public:
    SnackBarMessageHost(settings::SnackBarQueue& queue, const settings::LanguageController& language);

    std::optional<settings::AppLocalizations> localizations() const override;
    void showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration) override;
    void showCommand(const QString& text, const QString& command) override;

private:
    settings::SnackBarQueue& m_queue;
    const settings::LanguageController& m_language;
};

} // namespace core
