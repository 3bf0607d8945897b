#include "InboundModeCard.h"

#include "ChoiceChips.h"
#include "ConnectionHolder.h"
#include "MakeChild.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

InboundModeCard::InboundModeCard(ConnectionHolder& holder, bool runningAsAdministrator,
                                 const AppLocalizations& texts, QWidget* parent)
    : Card(parent), m_holder(holder), m_runningAsAdministrator(runningAsAdministrator) {
    setObjectName(QStringLiteral("inboundModeCard"));
    m_chips = makeChild<ChoiceChips>(this);
    body()->addWidget(m_chips);
    m_hint = makePlainLabel(this, QStringLiteral("tunHint"));
    m_hint->setProperty("hint", true);
    m_hint->setVisible(!runningAsAdministrator);
    body()->addWidget(m_hint);
    connect(m_chips, &ChoiceChips::chipClicked, this, [this](const QString& key) {
        m_holder.add(core::InboundModeChanged{key == QLatin1String("tun") ? InboundMode::tun : InboundMode::systemProxy});
    });
    retranslate(texts);
    m_subscription = holder.states().subscribe([this](const core::ConnectionControllerState& s) { applyState(s); });
}

void InboundModeCard::retranslate(const AppLocalizations& texts) {
    titleLabel()->setText(texts.text("入站", "Inbound"));
    m_chips->setChip("tun", QStringLiteral("TUN"));
    m_chips->setChip("systemProxy", texts.text("系统代理", "System Proxy"));
    m_chips->setChipEnabled("tun", m_runningAsAdministrator);
    m_hint->setText(texts.text("TUN需要以管理员身份运行", "To use tun, rerun Ombrix as administrator"));
    applyState(m_holder.state());
}

void InboundModeCard::applyState(const core::ConnectionControllerState& state) {
    m_chips->setSelected(state.inboundMode == InboundMode::tun ? QStringLiteral("tun") : QStringLiteral("systemProxy"));
}

} // namespace shell
