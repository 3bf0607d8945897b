/*
 * Puts the node table and the subscriptions list in one stack under two checkable buttons. A click
 * and an outside caller both go through showSegment, which sets the stored segment, the checked
 * button and the visible stack page together, so the three agree. Both pages are built up front
 * and stay alive while hidden. When the services carry no subscriptions, a blank widget takes the
 * second place and retranslate passes it by.
 */
#include "OutboundPage.h"

#include "NodesPane.h"
#include "SubscriptionsPage.h"

#include "MakeChild.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace nodes {

OutboundPage::OutboundPage(NodesPageServices services, const settings::AppLocalizations& texts, QWidget* parent)
    : Page(parent), m_nodesButton(ui::makeChild<QPushButton>(this)),
      m_subscriptionsButton(ui::makeChild<QPushButton>(this)), m_body(ui::makeChild<QStackedWidget>(this)) {
    setObjectName(QStringLiteral("outboundPage"));
    m_nodes = ui::makeChild<NodesPane>(m_body, services, texts);
    // m_subscriptions is set on both branches, so showSegment needs no null check.
    // m_subscriptionsPage stays null on the second branch, which is how retranslate knows there is
    // no list to update.
    if (services.subscriptions) {
        m_subscriptionsPage = ui::makeChild<SubscriptionsPage>(m_body, services, *services.subscriptions, texts);
        m_subscriptions = m_subscriptionsPage;
    } else {
        m_subscriptions = ui::makeChild<QWidget>(m_body);
        m_subscriptions->setObjectName(QStringLiteral("subscriptionsSegment"));
    }
    m_body->addWidget(m_nodes);
    m_body->addWidget(m_subscriptions);

    auto* group = ui::makeChild<QButtonGroup>(this);
    // Checking one button unchecks the other, which is why showSegment only checks the new one.
    group->setExclusive(true);
    for (QPushButton* button : {m_nodesButton, m_subscriptionsButton}) {
        button->setCheckable(true);
        button->setProperty("segment", true);
        button->setMinimumWidth(96);
        group->addButton(button);
    }
    m_nodesButton->setObjectName(QStringLiteral("segmentNodes"));
    m_subscriptionsButton->setObjectName(QStringLiteral("segmentSubscriptions"));
    connect(m_nodesButton, &QPushButton::clicked, this, [this] { showSegment(OutboundPageSegment::nodes); });
    connect(m_subscriptionsButton, &QPushButton::clicked, this,
            [this] { showSegment(OutboundPageSegment::subscriptions); });

    auto switchRow = std::make_unique<QHBoxLayout>();
    switchRow->setContentsMargins(8, 8, 8, 0);
    switchRow->setSpacing(0);
    switchRow->addStretch(1);
    switchRow->addWidget(m_nodesButton);
    switchRow->addWidget(m_subscriptionsButton);
    switchRow->addStretch(1);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(switchRow.release());  // owned by column
    column->addWidget(m_body, 1);
    setLayout(column.release());

    // Both pages must exist by now, as retranslate reaches into them; the two buttons have no text
    // until this call.
    retranslate(texts);
    showSegment(OutboundPageSegment::nodes);
}

OutboundPage::~OutboundPage() = default;

void OutboundPage::retranslate(const settings::AppLocalizations& texts) {
    m_nodesButton->setText(texts.text(QStringLiteral("节点"), QStringLiteral("Node")));
    m_subscriptionsButton->setText(texts.text(QStringLiteral("订阅"), QStringLiteral("Subscription")));
    m_nodes->retranslate(texts);
    if (m_subscriptionsPage) m_subscriptionsPage->retranslate(texts);
}

// setChecked does not emit clicked, so checking the button here does not come back in through its
// click handler.
void OutboundPage::showSegment(OutboundPageSegment segment) {
    m_segment = segment;
    segmentButton(segment).setChecked(true);
    m_body->setCurrentWidget(segment == OutboundPageSegment::nodes ? static_cast<QWidget*>(m_nodes) : m_subscriptions);
}

QPushButton& OutboundPage::segmentButton(OutboundPageSegment segment) const {
    return segment == OutboundPageSegment::nodes ? *m_nodesButton : *m_subscriptionsButton;
}

} // namespace nodes
