#include "LanguageController.h"

#include "SettingsStore.h"

namespace settings {

LanguageController::LanguageController(SettingsStore& settings, QStringList systemLanguages)
    : m_settings(settings), m_systemLanguages(std::move(systemLanguages)),
      m_language(resolveLanguage(settings.language(), m_systemLanguages)), m_changes(m_language) {}

void LanguageController::chooseLanguage(std::optional<Language> language) {
    m_settings.setLanguage(language);
    const Language resolved = resolveLanguage(language, m_systemLanguages);
    if (resolved == m_language) return;
    m_language = resolved;
    m_changes.push(resolved);
}

} // namespace settings
