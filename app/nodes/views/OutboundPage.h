#pragma once

#include "NodesPageServices.h"

#include "Page.h"

class QPushButton;
class QStackedWidget;

namespace nodes {

class NodesPane;
class SubscriptionsPage;

// The segments of the nodes page.
enum class OutboundPageSegment { nodes, subscriptions };

// The page of "/node": a two-segment switch over the node table and the subscriptions list.
// Starts on the nodes each time it is made; the segment is not kept.
class OutboundPage final : public ui::Page {
    Q_OBJECT
public:
    OutboundPage(NodesPageServices services, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~OutboundPage() override;

    void retranslate(const settings::AppLocalizations& texts) override;

    OutboundPageSegment segment() const { return m_segment; }
    void showSegment(OutboundPageSegment segment);
    NodesPane& nodesPane() const { return *m_nodes; }
    // Null when the page was made without the subscriptions' services.
    SubscriptionsPage* subscriptionsPage() const { return m_subscriptionsPage; }
    QPushButton& segmentButton(OutboundPageSegment segment) const;

private:
    OutboundPageSegment m_segment = OutboundPageSegment::nodes;
    QPushButton* m_nodesButton;
    QPushButton* m_subscriptionsButton;
    QStackedWidget* m_body;
    NodesPane* m_nodes;
    QWidget* m_subscriptions;
    SubscriptionsPage* m_subscriptionsPage = nullptr;
};

} // namespace nodes
