#pragma once

#include "AppLocalizations.h"

#include <QWidget>

class QLabel;

namespace settings {
class SettingsStore;
}
namespace ui {
class ToggleSwitch;
}

namespace shell {

class SettingsCore;

// The sniffing switch of TUN mode: stored, then a connected core restarts with it.
class TunSniffingSetting final : public QWidget {
    Q_OBJECT
public:
    TunSniffingSetting(settings::SettingsStore& settings, SettingsCore& core, const settings::AppLocalizations& texts,
                       QWidget* parent = nullptr);
    void retranslate(const settings::AppLocalizations& texts);
    ui::ToggleSwitch& toggle() const { return *m_switch; }

private:
    void switchTo(bool on);

    settings::SettingsStore& m_settings;
    SettingsCore& m_core;
    QLabel* m_title;
    QLabel* m_note;
    ui::ToggleSwitch* m_switch;
};

} // namespace shell
