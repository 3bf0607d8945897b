#pragma once

#include "SettingsPage.h"

namespace shell {

// One licence as a page of its own: the name as its title, then the text.
class LicensePage final : public SettingsPage {
    Q_OBJECT
public:
    LicensePage(const QString& name, const QString& text, const settings::AppLocalizations& texts,
                QWidget* parent = nullptr);

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations&) override {}

private:
    QString m_name;
};

} // namespace shell
