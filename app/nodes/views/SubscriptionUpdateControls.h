#pragma once

#include "AppLocalizations.h"

#include <QWidget>

class QLabel;
class QSlider;

namespace ui {
class ToggleSwitch;
}

namespace nodes {

class SubscriptionUpdateSettings;

// "Auto Update" with its switch and, while it is on, "Update Interval" with the slider over the
// interval steps and the chosen step's text. Wide: all in one row; narrow: the switch's row,
// the interval's row, then the slider.
class SubscriptionUpdateControls final : public QWidget {
    Q_OBJECT
public:
    SubscriptionUpdateControls(SubscriptionUpdateSettings& settings, const settings::AppLocalizations& texts,
                               QWidget* parent = nullptr);

    void setNarrow(bool narrow);
    bool isNarrow() const { return m_narrow; }
    void retranslate(const settings::AppLocalizations& texts);

    ui::ToggleSwitch& autoUpdateSwitch() const { return *m_switch; }
    QSlider& intervalSlider() const { return *m_slider; }
    QLabel& intervalValue() const { return *m_value; }
    QLabel& intervalLabel() const { return *m_intervalLabel; }

private:
    void arrange();
    void showStep(int step);
    void switched(bool on);
    void showInterval(bool shown);
    void commitStep();

    SubscriptionUpdateSettings& m_settings;
    settings::AppLocalizations m_texts;
    bool m_narrow = true;
    QLabel* m_autoLabel;
    ui::ToggleSwitch* m_switch;
    QLabel* m_intervalLabel;
    QSlider* m_slider;
    QLabel* m_value;
};

} // namespace nodes
