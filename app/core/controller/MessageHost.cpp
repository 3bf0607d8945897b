#include "MessageHost.h"

namespace core {

void MessageHost::showLocalized(const QString& zh, const QString& en) {
    if (const auto texts = localizations()) showSnackBar(texts->text(zh, en));
}

void MessageHost::showText(const QString& text, std::optional<std::chrono::milliseconds> duration) {
    if (localizations()) showSnackBar(text, duration);
}

} // namespace core
