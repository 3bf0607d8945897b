/*
 * Shows a switch for sniffing in TUN mode with a note below it. The switch starts from the stored
 * value; a flip by the user goes through switchTo, which stores it and asks the core to restart.
 */
#include "TunSniffingSetting.h"

#include "Card.h"
#include "Detach.h"
#include "MakeChild.h"
#include "SettingsCore.h"
#include "SettingsStore.h"
#include "ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace shell {

TunSniffingSetting::TunSniffingSetting(settings::SettingsStore& settings, SettingsCore& core,
                                       const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_core(core) {
    setObjectName(QStringLiteral("tunSniffing"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(4);
    auto row = std::make_unique<QHBoxLayout>();
    m_title = ui::makePlainLabel(this, QStringLiteral("tunSniffingTitle"));
    row->addWidget(m_title, 1);
    m_switch = ui::makeChild<ui::ToggleSwitch>(this);
    m_switch->setObjectName(QStringLiteral("tunSniffingSwitch"));
    // Set before the connection is made, so loading the stored value cannot reach switchTo and
    // restart the core.
    m_switch->setOn(settings.enableSniffingTun());
    connect(m_switch, &ui::ToggleSwitch::toggledByUser, this, &TunSniffingSetting::switchTo);
    row->addWidget(m_switch);
    column->addLayout(row.release());
    m_note = ui::makePlainLabel(this, QStringLiteral("tunSniffingNote"));
    m_note->setProperty("hint", true);
    column->addWidget(m_note);
    setLayout(column.release());
    // The labels have no text until this call, so it comes after both are made.
    retranslate(texts);
}

void TunSniffingSetting::retranslate(const settings::AppLocalizations& texts) {
    m_title->setText(texts.text(QStringLiteral("TUN模式下开启嗅探"), QStringLiteral("Sniffing in TUN Mode")));
    m_note->setText(texts.text(QStringLiteral("只影响TUN模式，系统代理模式下嗅探功能始终开启"),
                               QStringLiteral("Only affects TUN mode, sniffing is always enabled in system proxy mode")));
}

void TunSniffingSetting::switchTo(bool on) {
    // Puts the control in the state that is about to be stored, so the two agree.
    m_switch->setOn(on);
    // Stored ahead of the restart, so the new value is in place when the core starts again.
    m_settings.setEnableSniffingTun(on);
    // The slot cannot await the restart, so the task goes to detach.
    engine::detach(m_core.restartCore(), QStringLiteral("restartCore"));
}

} // namespace shell
