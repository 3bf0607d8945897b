#include "HomeDashboard.h"

#include "ConnectionHolder.h"
#include "FakeDnsCard.h"
#include "HomeServices.h"
#include "InboundModeCard.h"
#include "MakeChild.h"
#include "NodeSelectionCard.h"
#include "RouteModeCard.h"

#include <QVBoxLayout>

namespace shell {

HomeDashboard::HomeDashboard(HomeServices& services, const settings::AppLocalizations& texts, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("homeDashboard"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto content = std::make_unique<QWidget>();
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    QWidget* parentOfCards = content.get();
    m_routeMode = ui::makeChild<RouteModeCard>(parentOfCards, services.connection, services.customRouteModes, texts);
    m_inboundMode = ui::makeChild<InboundModeCard>(parentOfCards, services.connection, services.runningAsAdministrator, texts);
    m_nodeSelection = ui::makeChild<NodeSelectionCard>(parentOfCards, services.connection, services.nodeSelection, texts,
                                                       services.proxySelector);
    m_fakeDns = ui::makeChild<FakeDnsCard>(parentOfCards, services.connection);
    for (QWidget* card : {static_cast<QWidget*>(m_routeMode), static_cast<QWidget*>(m_inboundMode),
                          static_cast<QWidget*>(m_nodeSelection), static_cast<QWidget*>(m_fakeDns)})
        column->addWidget(card);
    column->addStretch(1);
    content->setLayout(column.release());
    setWidget(content.release());
    applyState(services.connection.state());
    m_subscription =
        services.connection.states().subscribe([this](const core::ConnectionControllerState& s) { applyState(s); });
}

void HomeDashboard::retranslate(const settings::AppLocalizations& texts) {
    m_routeMode->retranslate(texts);
    m_inboundMode->retranslate(texts);
    m_nodeSelection->retranslate(texts);
}

void HomeDashboard::applyState(const core::ConnectionControllerState& state) {
    // While a custom mode is still loading the flag holds nothing and the card stays hidden.
    m_nodeSelection->setVisible(state.usesProxySelector.value_or(false));
}

} // namespace shell
