#pragma once

#include "AppLocalizations.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace settings {
class SettingsStore;
}

namespace shell {

class SettingsCore;

// The IP versions of the TUN adapter: stored, then a connected core restarts with them.
class TunIpSetting final : public QWidget {
    Q_OBJECT
public:
    TunIpSetting(settings::SettingsStore& settings, SettingsCore& core, const settings::AppLocalizations& texts,
                 QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);
    QComboBox& menu() const { return *m_menu; }
    QLabel& explanation() const { return *m_explanation; }

private:
    void choose(int index);
    void showExplanation();

    settings::SettingsStore& m_settings;
    SettingsCore& m_core;
    QLabel* m_label;
    QComboBox* m_menu;
    QLabel* m_explanation;
};

} // namespace shell
