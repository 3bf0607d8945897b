/*
 * Declares the privacy page, which keeps pointers to the widgets whose text or state changes after
 * construction.
 */
#pragma once

#include "SettingsPage.h"
#include "SettingsPageServices.h"
#include "ShareLogSwitch.h"

class QLabel;
class QPushButton;

namespace ui {
class ToggleSwitch;
}

namespace shell {

// What is collected, the way to the privacy policy, and the log-sharing switch.
class PrivacySettingPage final : public SettingsPage {
    Q_OBJECT
public:
    PrivacySettingPage(bool showAppBar, const SettingsPageServices& services, const settings::AppLocalizations& texts,
                       QWidget* parent = nullptr);
    // The constructor sets m_switch and nothing replaces it, so the reference holds for as long as
    // the page lives.
    ui::ToggleSwitch& shareLogToggle() const { return *m_switch; }

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;

private:
    void switchTo(bool on);

    SettingsPageServices m_services;
    ShareLogSwitch m_shareLog;
    // These widgets belong to the page through Qt's parent-child ownership, so the pointers give
    // access only and are not deleted here.
    QLabel* m_intro;
    QPushButton* m_policy;
    QLabel* m_switchTitle;
    QLabel* m_switchNote;
    ui::ToggleSwitch* m_switch;
};

} // namespace shell
