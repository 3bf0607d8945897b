#include "SnackBarMessageHost.h"

#include "LanguageController.h"
#include "SnackBarQueue.h"

namespace core {

SnackBarMessageHost::SnackBarMessageHost(settings::SnackBarQueue& queue, const settings::LanguageController& language)
    : m_queue(queue), m_language(language) {}

std::optional<settings::AppLocalizations> SnackBarMessageHost::localizations() const {
    if (!m_queue.hasHost()) return std::nullopt;
    return m_language.localizations();
}

void SnackBarMessageHost::showSnackBar(const QString& text, std::optional<std::chrono::milliseconds> duration) {
    m_queue.showSnackBar(text, duration);
}

void SnackBarMessageHost::showCommand(const QString& text, const QString& command) {
    m_queue.showCopyable(text, {command, settings::SnackBarCopy::Kind::command});
}

} // namespace core
