#pragma once

#include "SettingsPage.h"
#include "SettingsPageServices.h"

class QLabel;
class QPushButton;

namespace ui {
class ToggleSwitch;
}

namespace ui {
class BusyIndicator;
}

namespace shell {

// The debug-log page: the switch, what the logs hold, Upload and Save to Download. Without the
// debug-log operations its controls are disabled.
class DebugLogSection final : public SettingsPage {
    Q_OBJECT
public:
    DebugLogSection(bool showAppBar, const SettingsPageServices& services, const settings::AppLocalizations& texts,
                    QWidget* parent = nullptr);

    bool isUploading() const { return m_uploading; }

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;

private:
    void switchTo(bool on);
    void upload();
    void setUploading(bool uploading);

    SettingsPageServices m_services;
    QLabel* m_switchTitle;
    ui::ToggleSwitch* m_switch;
    QLabel* m_explanation;
    QPushButton* m_upload;
    ui::BusyIndicator* m_progress;
    QPushButton* m_export;
    QString m_uploadText;
    bool m_uploading = false;
};

} // namespace shell
