#include "LanguageController.h"

#include "SettingsStore.h"

namespace settings {

LanguageController::LanguageController(SettingsStore& settings, QStringList systemLanguages)
    : m_settings(settings), m_systemLanguages(std::move(systemLanguages)),
      m_language(resolveLanguage(settings.language(), m_systemLanguages)), m_changes(m_language) {
    m_undone = settings.undone().subscribe([this](const QStringList& keys) {
        if (keys.contains(QLatin1String("language"))) follow(resolveLanguage(m_settings.language(), m_systemLanguages));
    });
}

void LanguageController::chooseLanguage(std::optional<Language> language) {
    m_settings.setLanguage(language);
    follow(resolveLanguage(language, m_systemLanguages));
}

void LanguageController::follow(Language resolved) {
    if (resolved == m_language) return;
    m_language = resolved;
    m_changes.push(resolved);
}

} // namespace settings
