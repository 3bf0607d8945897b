#pragma once

#include "SettingsPage.h"
#include "SettingsTypes.h"

#include <map>

class QRadioButton;

namespace settings {
class LanguageController;
}

namespace shell {

// A choice of the languages; the choice is stored and the views follow it at once.
class LanguagePicker final : public SettingsPage {
    Q_OBJECT
public:
    LanguagePicker(settings::LanguageController& language, const settings::AppLocalizations& texts,
                   QWidget* parent = nullptr);
    QRadioButton* entry(settings::Language language) const { return m_entries.at(language); }

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;

private:
    settings::LanguageController& m_language;
    std::map<settings::Language, QRadioButton*> m_entries;
};

} // namespace shell
