/*
 * Offers one radio button per entry of kLanguages and sends a click to the language controller.
 * The checked button follows the language of the texts handed to retranslateContent, both at
 * construction and after a change.
 */
#include "LanguagePicker.h"

#include "LanguageController.h"
#include "LanguageNames.h"
#include "MakeChild.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace shell {

LanguagePicker::LanguagePicker(settings::LanguageController& language, const settings::AppLocalizations& texts,
                               QWidget* parent)
    : SettingsPage(true, parent), m_language(language) {
    setObjectName(QStringLiteral("languagePicker"));
    auto* group = ui::makeChild<QButtonGroup>(this);
    for (const settings::Language each : kLanguages) {
        auto* entry = ui::makeChild<QRadioButton>(this, languageDisplayName(each));
        // The name ends in the enumerator's number, so reordering the Language enum renames the
        // buttons.
        entry->setObjectName(QStringLiteral("language_%1").arg(static_cast<int>(each)));
        entry->setMinimumHeight(40);
        group->addButton(entry);
        // The root re-texts every view, this one too, once the choice is published.
        connect(entry, &QRadioButton::clicked, this, [this, each] { m_language.chooseLanguage(each); });
        content()->addWidget(entry, 0, Qt::AlignLeft);
        m_entries.emplace(each, entry);
    }
    content()->addStretch(1);
    retranslate(texts);
}

QString LanguagePicker::titleOf(const settings::AppLocalizations& texts) const {
    return texts.text(QStringLiteral("语言"), QStringLiteral("Language"));
}

void LanguagePicker::retranslateContent(const settings::AppLocalizations& texts) {
    // setChecked does not emit clicked, so marking the current language can't choose it again and
    // loop. at() throws for a language that has no button, so kLanguages must cover each language
    // the texts can have.
    m_entries.at(texts.language())->setChecked(true);
}

} // namespace shell
