#pragma once

#include "AppLocalizations.h"

#include "Stream.h"

#include <QStringList>

namespace settings {

class SettingsStore;

// The current language: the one the user chose, else the system's. A change is stored and
// published at once so open views re-text themselves without a restart.
class LanguageController {
public:
    LanguageController(SettingsStore& settings, QStringList systemLanguages);

    Language language() const { return m_language; }
    AppLocalizations localizations() const { return AppLocalizations(m_language); }
    // None returns to the system's language.
    void chooseLanguage(std::optional<Language> language);
    // Hands a new listener the current language first.
    const engine::ReplayStream<Language>& changes() const { return m_changes; }

private:
    void follow(Language resolved);

    SettingsStore& m_settings;
    QStringList m_systemLanguages;
    Language m_language;
    engine::ReplayStream<Language> m_changes;
    // A choice the settings file did not take goes back to the stored one.
    engine::Subscription m_undone;
};

} // namespace settings
