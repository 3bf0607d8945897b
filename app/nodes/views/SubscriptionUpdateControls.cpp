/*
 * Shows the automatic update switch and the interval slider, and saves both to the settings they
 * start from. The slider works in step numbers, not minutes, and its text follows every move while
 * a save waits until a drag ends. The interval part is visible only while the switch is on. The
 * widgets are created once and put into a new grid when the width mode changes.
 */
#include "SubscriptionUpdateControls.h"

#include "SubscriptionIntervals.h"
#include "SubscriptionUpdateSettings.h"

#include "Card.h"
#include "Detach.h"
#include "MakeChild.h"
#include "ToggleSwitch.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

namespace nodes {

namespace {
constexpr int kIntervalValueWidth = 80;
} // namespace

SubscriptionUpdateControls::SubscriptionUpdateControls(SubscriptionUpdateSettings& settings,
                                                       const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_texts(texts),
      m_autoLabel(ui::makePlainLabel(this, QStringLiteral("autoUpdateLabel"))),
      m_switch(ui::makeChild<ui::ToggleSwitch>(this)),
      m_intervalLabel(ui::makePlainLabel(this, QStringLiteral("updateIntervalLabel"))),
      m_slider(ui::makeChild<QSlider>(this, Qt::Horizontal)),
      m_value(ui::makePlainLabel(this, QStringLiteral("updateIntervalValue"))) {
    setObjectName(QStringLiteral("subscriptionUpdateControls"));
    m_switch->setObjectName(QStringLiteral("autoUpdateSwitch"));
    m_slider->setObjectName(QStringLiteral("updateIntervalSlider"));
    // The slider's value is an index into intervalSteps, so with four steps it would run from 0 to
    // 3.
    m_slider->setRange(0, static_cast<int>(intervalSteps().size()) - 1);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_value->setMinimumWidth(kIntervalValueWidth);

    // The stored values are set before the signals are connected, so opening the controls saves
    // nothing.
    m_switch->setOn(m_settings.autoUpdate());
    m_slider->setValue(m_settings.intervalStep());
    connect(m_switch, &ui::ToggleSwitch::toggledByUser, this, &SubscriptionUpdateControls::switched);
    // During a drag only the text is updated, which avoids a save for every step passed;
    // sliderReleased then commits the final one.
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        showStep(step);
        // Keys and clicks on the groove move it without a drag: that is a release too.
        if (!m_slider->isSliderDown()) commitStep();
    });
    connect(m_slider, &QSlider::sliderReleased, this, &SubscriptionUpdateControls::commitStep);
    retranslate(texts);
    arrange();
}

void SubscriptionUpdateControls::setNarrow(bool narrow) {
    // The check for a layout lets the first arrangement through even when the mode is unchanged.
    if (narrow == m_narrow && layout()) return;
    m_narrow = narrow;
    arrange();
}

void SubscriptionUpdateControls::retranslate(const settings::AppLocalizations& texts) {
    // Kept because showStep needs the texts again at each later slider move.
    m_texts = texts;
    m_autoLabel->setText(texts.text(QStringLiteral("自动更新"), QStringLiteral("Auto Update")));
    m_intervalLabel->setText(texts.text(QStringLiteral("更新间隔"), QStringLiteral("Update Interval")));
    showStep(m_slider->value());
}

void SubscriptionUpdateControls::arrange() {
    // The same widgets in a new grid: a layout cannot move its items between rows in place.
    std::unique_ptr<QLayout>{layout()}.reset();
    auto grid = std::make_unique<QGridLayout>();
    grid->setContentsMargins(16, 8, 16, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    // Narrow uses three rows: switch, interval text, then the slider across both columns. Wide
    // puts all five widgets in one row.
    if (m_narrow) {
        m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_autoLabel, 0, 0);
        grid->addWidget(m_switch, 0, 1, Qt::AlignRight);
        grid->addWidget(m_intervalLabel, 1, 0);
        grid->addWidget(m_value, 1, 1, Qt::AlignRight);
        grid->addWidget(m_slider, 2, 0, 1, 2);
        grid->setColumnStretch(0, 1);
    } else {
        m_value->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_autoLabel, 0, 0);
        grid->addWidget(m_switch, 0, 1);
        grid->addWidget(m_intervalLabel, 0, 2);
        grid->addWidget(m_slider, 0, 3);
        grid->addWidget(m_value, 0, 4);
        // Column 3 holds the slider, so it alone takes the spare width.
        grid->setColumnStretch(3, 1);
    }
    setLayout(grid.release());
    // Brings the interval part in line with the switch, also for the first grid, when no toggle
    // has happened yet.
    showInterval(m_switch->isOn());
}

void SubscriptionUpdateControls::showStep(int step) {
    const QString text = intervalText(intervalStepMinutes(step), m_texts);
    m_value->setText(text);
    m_slider->setToolTip(text);
}

// Runs only for toggles signalled as made by the user. The display changes at once and does not
// wait for the settings call.
void SubscriptionUpdateControls::switched(bool on) {
    m_switch->setOn(on);
    showInterval(on);
    engine::detach(m_settings.setAutoUpdate(on), QStringLiteral("setAutoUpdate"));
}

void SubscriptionUpdateControls::showInterval(bool shown) {
    // The casts give the list one element type, as the label and slider pointers differ.
    for (QWidget* part : {static_cast<QWidget*>(m_intervalLabel), static_cast<QWidget*>(m_slider),
                          static_cast<QWidget*>(m_value)})
        part->setVisible(shown);
}

void SubscriptionUpdateControls::commitStep() {
    // Reads the slider rather than taking a step, so a drag and a key press save the value in the
    // same way.
    engine::detach(m_settings.setIntervalStep(m_slider->value()), QStringLiteral("setUpdateInterval"));
}

} // namespace nodes
