/*
 * Declares the general settings page, which keeps its services for later clicks and refreshes both
 * of its parts when the language changes.
 */
#pragma once

#include "SettingsPage.h"
#include "SettingsPageServices.h"

namespace shell {

class SettingTile;
class ThemeSettingPage;

// The language tile, which opens the language picker, and the theme choice.
class GeneralSettingsPage final : public SettingsPage {
    Q_OBJECT
public:
    GeneralSettingsPage(bool showAppBar, const SettingsPageServices& services, const settings::AppLocalizations& texts,
                        QWidget* parent = nullptr);
    SettingTile& languageTile() const { return *m_language; }

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;

private:
    void openLanguagePicker();

    // Copied from the constructor's argument, because openLanguagePicker needs it on clicks long
    // after that call has returned.
    SettingsPageServices m_services;
    SettingTile* m_language;
    ThemeSettingPage* m_theme;
};

} // namespace shell
