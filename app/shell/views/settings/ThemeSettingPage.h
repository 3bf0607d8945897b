#pragma once

#include "AppLocalizations.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace settings {
class SettingsStore;
}

namespace shell {

// The theme choice: stored, and applied by the root at once.
class ThemeSettingPage final : public QWidget {
    Q_OBJECT
public:
    ThemeSettingPage(settings::SettingsStore& settings, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);
    QComboBox& menu() const { return *m_menu; }

private:
    void choose(int index);

    settings::SettingsStore& m_settings;
    QLabel* m_label;
    QComboBox* m_menu;
};

} // namespace shell
