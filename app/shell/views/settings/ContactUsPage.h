#pragma once

#include "SettingsPage.h"
#include "SettingsPageServices.h"

class QLabel;
class QToolButton;

namespace shell {

// The support address with a copy button, and the links to the maker's X profile and chat group.
class ContactUsPage final : public SettingsPage {
    Q_OBJECT
public:
    ContactUsPage(bool showAppBar, const SettingsPageServices& services, const settings::AppLocalizations& texts,
                  QWidget* parent = nullptr);

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;
    void changeEvent(QEvent* event) override;

private:
    void copyAddress();
    void paintIcons();

    SettingsPageServices m_services;
    QLabel* m_intro;
    QToolButton* m_copy;
    QToolButton* m_x;
    QToolButton* m_telegram;
    QLabel* m_questions;
    QLabel* m_welcome;
};

} // namespace shell
