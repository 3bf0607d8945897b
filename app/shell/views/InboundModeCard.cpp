#include "InboundModeCard.h"

#include "ChoiceChips.h"
#include "ConnectionHolder.h"
#include "MakeChild.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

InboundModeCard::InboundModeCard(ConnectionHolder& holder, bool runningAsAdministrator,
                                 const settings::AppLocalizations& texts, QWidget* parent)
    : ui::Card(parent), m_holder(holder), m_runningAsAdministrator(runningAsAdministrator) {
    setObjectName(QStringLiteral("inboundModeCard"));
    m_chips = ui::makeChild<ui::ChoiceChips>(this);
    body()->addWidget(m_chips);
    m_hint = ui::makePlainLabel(this, QStringLiteral("tunHint"));
    m_hint->setProperty("hint", true);
    m_hint->setVisible(!runningAsAdministrator);
    body()->addWidget(m_hint);
    connect(m_chips, &ui::ChoiceChips::chipClicked, this, [this](const QString& key) {
        m_holder.add(core::InboundModeChanged{key == QLatin1String("tun") ? settings::InboundMode::tun : settings::InboundMode::systemProxy});
    });
    retranslate(texts);
    m_subscription = holder.states().subscribe([this](const core::ConnectionControllerState& s) { applyState(s); });
}

void InboundModeCard::retranslate(const settings::AppLocalizations& texts) {
    titleLabel()->setText(texts.text("入站", "Inbound"));
    m_chips->setChip("tun", QStringLiteral("TUN"));
    m_chips->setChip("systemProxy", texts.text("系统代理", "System Proxy"));
    m_chips->setChipEnabled("tun", m_runningAsAdministrator);
    m_hint->setText(texts.text("TUN需要以管理员身份运行", "To use tun, rerun Ombrix as administrator"));
    applyState(m_holder.state());
}

void InboundModeCard::applyState(const core::ConnectionControllerState& state) {
    m_chips->setSelected(state.inboundMode == settings::InboundMode::tun ? QStringLiteral("tun") : QStringLiteral("systemProxy"));
}

} // namespace shell
