#pragma once

#include "SettingsPage.h"

class QLabel;

namespace shell {

// The account entry until sign-in exists: its title alone, also inside the right pane.
class AccountPlaceholderPage final : public SettingsPage {
    Q_OBJECT
public:
    AccountPlaceholderPage(bool showAppBar, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;

private:
    QLabel* m_heading = nullptr;
};

} // namespace shell
