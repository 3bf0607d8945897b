#pragma once

#include "SettingsTypes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace settings {

// The texts of one language. Screens write each text in place as a Chinese and an English
// pair and pick with text(); only the two plural messages live here.
class AppLocalizations {
public:
    explicit AppLocalizations(Language language) : m_language(language) {}

    Language language() const { return m_language; }
    QString localeName() const;
    bool isChinese() const { return m_language == Language::zh; }
    QString text(const QString& zh, const QString& en) const { return isChinese() ? zh : en; }

    // With no success, says the import failed.
    QString nodesImportResult(qint64 success, qint64 failure) const;
    // received: the nodes the updated subscriptions hold now. With none updated and some failed, says it failed.
    QString subscriptionsUpdateResult(qint64 updated, qint64 failed, qint64 received, qint64 unparsed) const;
    // What Delete Unusable Nodes did; with none, that there was none.
    QString unusableNodesDeleted(qint64 deleted) const;
    // group is the name as shown; alreadyIn counts the nodes that were in the group before.
    QString nodesAddedToGroup(qint64 added, qint64 alreadyIn, const QString& group) const;

    bool operator==(const AppLocalizations&) const = default;

private:
    Language m_language;
};

// The language code of a tag such as "zh-TW", "zh_Hant_TW" or "en", in lower case.
QString languageCodeOf(const QString& languageTag);
// English and Chinese of any region or script.
bool isSupportedLocale(const QString& languageTag);
// Throws AppError for a language other than English or Chinese.
AppLocalizations lookupAppLocalizations(const QString& languageTag);
// The chosen language, else the first of the system's preferred languages that is English or
// Chinese, else English.
Language resolveLanguage(std::optional<Language> chosen, const QStringList& preferredLanguages);

} // namespace settings
