#pragma once

#include "SettingsPage.h"
#include "SettingsPageServices.h"

#include "ProxyShareForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class ToggleSwitch;
}

namespace shell {

// The proxy-share page: the switch and the address, port and UDP associate address of the shared
// inbound. Nothing is stored before Save; a saved page closes. Save is the title bar's action on
// a page of its own, else the button under the fields.
class ProxyShareSetting final : public SettingsPage {
    Q_OBJECT
public:
    ProxyShareSetting(bool showAppBar, const SettingsPageServices& services, const settings::AppLocalizations& texts,
                      QWidget* parent = nullptr);

    core::ProxyShareForm form() const;
    // False when the fields failed their checks; their messages then show.
    bool save();

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;

private:
    struct Field {
        QLabel* label;
        QLineEdit* edit;
        QLabel* error;
    };
    Field makeField(QWidget* parent, const QString& name, const QString& text);
    void showErrors(const core::ProxyShareFieldErrors& errors);
    // What the other machine enters, from the fields as typed.
    void showReach();

    SettingsPageServices m_services;
    settings::AppLocalizations m_texts;
    ui::ToggleSwitch* m_switch;
    QLabel* m_switchLabel;
    QLabel* m_explanation;
    QWidget* m_fields;
    Field m_address;
    Field m_port;
    Field m_udp;
    QLabel* m_reach;
    QPushButton* m_save;
    bool m_errorsShown = false;
};

} // namespace shell
