#pragma once

#include "NodesPageServices.h"

#include "NodeSource.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QList>
#include <QWidget>

#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nodes {

class SubscriptionRow;
class SubscriptionUpdateAllButton;
class SubscriptionUpdateControls;

// The subscriptions segment of the nodes page: the update settings, "Update" with the compact
// add button, then one row per stored subscription, rebuilt on every change of the table. Rows
// raise their edits on the subscription controller and their deletes on the node list.
class SubscriptionsPage final : public QWidget {
    Q_OBJECT
public:
    SubscriptionsPage(NodesPageServices services, SubscriptionsPageServices subscriptions,
                      const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~SubscriptionsPage() override;

    void retranslate(const settings::AppLocalizations& texts);
    // Shown while there is no subscription.
    QLabel& emptyHint() const { return *m_empty; }

    SubscriptionUpdateControls& updateControls() const { return *m_controls; }
    SubscriptionUpdateAllButton& updateAllButton() const { return *m_updateAll; }
    QToolButton& addButton() const { return *m_add; }
    // The rows shown, in the table's order; empty until the first list arrived.
    const std::vector<SubscriptionRow*>& rows() const { return m_rows; }
    bool hasList() const { return m_hasList; }
    // Opens the edit view of the row's subscription, as a tap on it does.
    void edit(const db::SubscriptionInfo& subscription);

private:
    void showList(const QList<db::SubscriptionInfo>& subscriptions);
    void followWidth();
    void applyIcons();

    NodesPageServices m_services;
    SubscriptionsPageServices m_subscriptions;
    settings::AppLocalizations m_texts;
    SubscriptionUpdateControls* m_controls;
    SubscriptionUpdateAllButton* m_updateAll;
    QToolButton* m_add;
    QScrollArea* m_scroll;
    QLabel* m_empty;
    std::vector<SubscriptionRow*> m_rows;
    QList<db::SubscriptionInfo> m_shown;
    bool m_hasList = false;
    engine::Subscription m_list;

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace nodes
