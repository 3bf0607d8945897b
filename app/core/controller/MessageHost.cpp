#include "MessageHost.h"

#include "FailureText.h"

namespace core {

void MessageHost::showLocalized(const QString& zh, const QString& en) {
    if (const auto texts = localizations()) showSnackBar(texts->text(zh, en));
}

void MessageHost::showCommand(const QString& text, const QString&) { showSnackBar(text); }

void MessageHost::showLocalizedCommand(const QString& zh, const QString& en, const QString& command) {
    if (const auto texts = localizations()) showCommand(texts->text(zh, en), command);
}

void MessageHost::showText(const QString& text, std::optional<std::chrono::milliseconds> duration) {
    if (localizations()) showSnackBar(text, duration);
}

void MessageHost::showFailure(const QString& zhLead, const QString& enLead, const QString& reason,
                              std::optional<std::chrono::milliseconds> duration) {
    if (const auto texts = localizations())
        showSnackBar(settings::failureMessage(*texts, texts->text(zhLead, enLead), reason), duration);
}

} // namespace core
