#pragma once

#include "LicenceTexts.h"
#include "SettingsPage.h"
#include "SettingsPageServices.h"

#include <vector>

class QLabel;
class QPushButton;

namespace ui {
class LabeledDivider;
}

namespace shell {

class SettingTile;

// The open-source notice: the way to the program's source, the packages built into the program
// and the core's components, each opening its licence.
class OpenSourceLicensesPage final : public SettingsPage {
    Q_OBJECT
public:
    OpenSourceLicensesPage(bool showAppBar, const SettingsPageServices& services, const settings::AppLocalizations& texts,
                           QWidget* parent = nullptr);
    // The package tiles, then the core component tiles.
    const std::vector<SettingTile*>& packageTiles() const { return m_packageTiles; }
    const std::vector<SettingTile*>& componentTiles() const { return m_componentTiles; }

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;

private:
    SettingTile* addTile(const QString& name);
    void openComponent(const QString& name, const QString& asset);

    SettingsPageServices m_services;
    QLabel* m_intro;
    QPushButton* m_source;
    ui::LabeledDivider* m_core;
    std::vector<SettingTile*> m_packageTiles;
    std::vector<SettingTile*> m_componentTiles;
};

} // namespace shell
