/*
 * Lays out the language tile in a card, a divider and the theme choice below it. The page holds no
 * language of its own: a click on the tile opens a LanguagePicker, which gives the choice to the
 * language controller, and the new language comes back through retranslateContent.
 */
#include "GeneralSettingsPage.h"

#include "Card.h"
#include "LanguageController.h"
#include "LanguageNames.h"
#include "LanguagePicker.h"
#include "MakeChild.h"
#include "NearestNavigator.h"
#include "SettingTile.h"
#include "ThemeSettingPage.h"

#include <QFrame>
#include <QVBoxLayout>

namespace shell {

GeneralSettingsPage::GeneralSettingsPage(bool showAppBar, const SettingsPageServices& services,
                                         const settings::AppLocalizations& texts, QWidget* parent)
    : SettingsPage(showAppBar, parent), m_services(services) {
    setObjectName(QStringLiteral("generalSettings"));
    auto* card = ui::makeChild<QFrame>(this);
    card->setProperty("card", true);
    auto cardColumn = std::make_unique<QVBoxLayout>();
    cardColumn->setContentsMargins(4, 4, 4, 4);
    m_language = ui::makeChild<SettingTile>(card, QStringLiteral("language"));
    m_language->setObjectName(QStringLiteral("languageTile"));
    connect(m_language, &SettingTile::clicked, this, &GeneralSettingsPage::openLanguagePicker);
    cardColumn->addWidget(m_language);
    card->setLayout(cardColumn.release());
    content()->addWidget(card);
    auto* divider = ui::makeChild<QFrame>(this);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    content()->addWidget(divider);
    // The theme choice is embedded as a child widget here, not pushed as a page. It must exist
    // before retranslate below, because retranslateContent calls into it.
    m_theme = ui::makeChild<ThemeSettingPage>(this, services.settings, texts);
    content()->addWidget(m_theme);
    content()->addStretch(1);
    retranslate(texts);
}

QString GeneralSettingsPage::titleOf(const settings::AppLocalizations& texts) const {
    return texts.text(QStringLiteral("通用"), QStringLiteral("General"));
}

void GeneralSettingsPage::retranslateContent(const settings::AppLocalizations& texts) {
    m_language->setTitle(texts.text(QStringLiteral("语言"), QStringLiteral("Language")));
    // The language the views show: the stored one, else the one resolved from the system.
    m_language->setSubtitle(languageDisplayName(texts.language()));
    // Passed on by hand, as the embedded theme widget has texts of its own.
    m_theme->retranslate(texts);
}

void GeneralSettingsPage::openLanguagePicker() {
    // The picker gets the localizations in force at the click, so it opens with the current
    // language checked. When neither a settings pane nor a root view encloses this page, the
    // picker is dropped and nothing opens.
    pushOnNearestNavigator(*this, std::make_unique<LanguagePicker>(m_services.language, m_services.language.localizations()));
}

} // namespace shell
