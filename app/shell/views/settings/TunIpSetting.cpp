/*
 * Lets the user choose the IP versions of the TUN adapter, stores the choice and asks the core to
 * restart. The items carry the enum value as their data, and settingAt is the one way back from an
 * index to a setting, for storing, for translating and for deciding whether the explanation shows.
 * The explanation belongs to the DYNAMIC choice alone.
 */
#include "TunIpSetting.h"

#include "Card.h"
#include "Detach.h"
#include "MakeChild.h"
#include "SettingsCore.h"
#include "SettingsStore.h"

#include "x/config.pb.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace shell {

namespace {
constexpr std::array<x::TunConfig_Tun46Setting, 3> kSettings{
    x::TunConfig_Tun46Setting_FOUR_ONLY, x::TunConfig_Tun46Setting_BOTH, x::TunConfig_Tun46Setting_DYNAMIC};

QString settingText(x::TunConfig_Tun46Setting setting, const settings::AppLocalizations& texts) {
    switch (setting) {
    case x::TunConfig_Tun46Setting_FOUR_ONLY: return texts.text(QStringLiteral("IPv4"), QStringLiteral("IPv4 Only"));
    case x::TunConfig_Tun46Setting_BOTH:
        return texts.text(QStringLiteral("IPv4 & IPv6"), QStringLiteral("IPv4 and IPv6"));
    // DYNAMIC comes here together with any value not named above, so the label is not left empty.
    default:
        return texts.text(QStringLiteral("取决于默认物理网卡"), QStringLiteral("Depends on Default Physical NIC"));
    }
}

x::TunConfig_Tun46Setting settingAt(const QComboBox& menu, int index) {
    // No selection counts as DYNAMIC, which also makes the explanation show.
    if (index < 0) return x::TunConfig_Tun46Setting_DYNAMIC;
    return static_cast<x::TunConfig_Tun46Setting>(menu.itemData(index).toInt());
}
} // namespace

TunIpSetting::TunIpSetting(settings::SettingsStore& settings, SettingsCore& core, const settings::AppLocalizations& texts,
                           QWidget* parent)
    : QWidget(parent), m_settings(settings), m_core(core) {
    setObjectName(QStringLiteral("tunIp"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(6);
    auto row = std::make_unique<QHBoxLayout>();
    m_label = ui::makePlainLabel(this, QStringLiteral("tunIpLabel"));
    row->addWidget(m_label, 1);
    m_menu = ui::makeChild<QComboBox>(this);
    m_menu->setObjectName(QStringLiteral("tunIpMenu"));
    m_menu->setMinimumWidth(200);
    for (const x::TunConfig_Tun46Setting setting : kSettings)
        m_menu->addItem(settingText(setting, texts), static_cast<int>(setting));
    // Gives -1, and so no selection, when the stored value is not among kSettings.
    m_menu->setCurrentIndex(m_menu->findData(static_cast<int>(settings.tun46Setting())));
    connect(m_menu, &QComboBox::activated, this, &TunIpSetting::choose);
    row->addWidget(m_menu);
    // The column takes over the row; the label and the menu are already children of this widget.
    column->addLayout(row.release());
    m_explanation = ui::makePlainLabel(this, QStringLiteral("tunIpExplanation"));
    m_explanation->setProperty("hint", true);
    column->addWidget(m_explanation);
    setLayout(column.release());
    // Setting the index above does not raise activated, so choose has not run and the first state
    // is set here, after the selection is known.
    showExplanation();
    retranslate(texts);
}

void TunIpSetting::retranslate(const settings::AppLocalizations& texts) {
    m_label->setText(texts.text(QStringLiteral("TUN IP 设置"), QStringLiteral("TUN IP Settings")));
    // Only the texts change; the data and the selection stay, so the setting can be read back from
    // each item.
    for (int i = 0; i < m_menu->count(); ++i) m_menu->setItemText(i, settingText(settingAt(*m_menu, i), texts));
    m_explanation->setText(texts.text(
        QStringLiteral("如果默认物理网卡支持IPv6，TUN网卡也支持IPv6"),
        QStringLiteral("If the default physical NIC supports IPv6, then the TUN NIC will also support IPv6, otherwise "
                       "IPv6 is not supported")));
}

// Picking the current item again comes here too, as activated does not need a change.
void TunIpSetting::choose(int index) {
    // Has to come before the restart, which is meant to bring the new value into use.
    m_settings.setTun46Setting(settingAt(*m_menu, index));
    showExplanation();
    // This slot is no coroutine and cannot await the task, so it hands it to detach with a name
    // for it.
    engine::detach(m_core.restartCore(), QStringLiteral("restartCore"));
}

// Picking BOTH hides the text, and picking DYNAMIC brings it back.
void TunIpSetting::showExplanation() {
    // isHidden, not isVisible: the page may not be shown yet.
    m_explanation->setHidden(settingAt(*m_menu, m_menu->currentIndex()) != x::TunConfig_Tun46Setting_DYNAMIC);
}

} // namespace shell
