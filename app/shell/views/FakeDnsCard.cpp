#include "FakeDnsCard.h"

#include "ConnectionHolder.h"
#include "MakeChild.h"
#include "ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace shell {

FakeDnsCard::FakeDnsCard(ConnectionHolder& holder, QWidget* parent) : ui::Card(parent), m_holder(holder) {
    setObjectName(QStringLiteral("fakeDnsCard"));
    titleLabel()->hide();
    auto row = std::make_unique<QHBoxLayout>();
    QLabel* label = ui::makePlainLabel(this, QStringLiteral("fakeDnsLabel"));
    label->setText(QStringLiteral("Fake DNS"));
    label->setProperty("cardTitle", true);
    row->addWidget(label, 1);
    m_switch = ui::makeChild<ui::ToggleSwitch>(this);
    m_switch->setObjectName(QStringLiteral("fakeDnsSwitch"));
    row->addWidget(m_switch);
    body()->addLayout(row.release());
    connect(m_switch, &ui::ToggleSwitch::toggledByUser, this, [this](bool wanted) { m_holder.add(core::FakeDnsChanged{wanted}); });
    applyState(holder.state());
    m_subscription = holder.states().subscribe([this](const core::ConnectionControllerState& s) { applyState(s); });
}

void FakeDnsCard::applyState(const core::ConnectionControllerState& state) {
    m_switch->setOn(state.fakeDns);
    setVisible(state.inboundMode == settings::InboundMode::tun);
}

} // namespace shell
