#pragma once

#include "Page.h"

class QVBoxLayout;

namespace shell {

class SettingsSection;

// A settings page: its title bar only when it is a route of its own (showAppBar), then its
// content in a scrolling column. A derived page builds its content, then calls retranslate.
class SettingsPage : public ui::Page {
    Q_OBJECT
public:
    SettingsPage(bool showAppBar, QWidget* parent = nullptr);

    bool showsAppBar() const { return m_section != nullptr; }
    void retranslate(const settings::AppLocalizations& texts) final;

protected:
    virtual QString titleOf(const settings::AppLocalizations& texts) const = 0;
    virtual void retranslateContent(const settings::AppLocalizations& texts) = 0;
    QVBoxLayout* content() const { return m_content; }
    // Null without a title bar.
    SettingsSection* section() const { return m_section; }

private:
    SettingsSection* m_section = nullptr;
    QVBoxLayout* m_content;
};

} // namespace shell
