#pragma once

#include "NodesPageServices.h"

#include "NodeListEvents.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace nodes {

class MultiSelectBar;
class NodeGroupBar;
class NodeTable;
class NodeTableModel;
class NodesToolbar;
class SubscriptionRefreshButton;

// The nodes segment of the nodes page: the top bar (view choice, tests, add, the menu), the node
// table and, while multi-select is on, the bar of bulk actions. Holds no node data: it renders
// the node list's and the connection's states and turns every action into a node-list event.
class NodesPane final : public QWidget {
    Q_OBJECT
public:
    NodesPane(NodesPageServices services, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~NodesPane() override;

    void retranslate(const settings::AppLocalizations& texts);
    // Renders the states last published.
    void render();
    const NodeListState& shownState() const { return m_state; }

    NodeGroupBar& groupBar() const { return *m_groupBar; }
    NodesToolbar& toolbar() const { return *m_toolbar; }
    NodeTable& table() const { return *m_table; }
    QLabel& emptyHint() const { return *m_empty; }
    NodeTableModel& model() const { return *m_model; }
    MultiSelectBar& multiSelectBar() const { return *m_multiBar; }
    QToolButton& testButton() const { return *m_test; }
    QToolButton& speedTestButton() const { return *m_speedTest; }
    QToolButton& addButton() const { return *m_add; }
    // The shown subscription's refresh button, or null while no subscription is shown.
    SubscriptionRefreshButton* subscriptionRefresh() const { return m_subscriptionRefresh; }
    // The open row menu, or null.
    QMenu* rowMenu() const { return m_rowMenu; }
    void openRowMenu(const NodeRowPtr& row, QPoint globalPosition);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void send(NodeListEvent event);
    void connectionChanged(const core::ConnectionControllerState& state);
    void cellTapped(const NodeRowPtr& row, settings::Col column);
    void deleteChecked();
    // Deletes the nodes, once the user agrees where something still uses them.
    void deleteNodes(std::vector<std::int64_t> ids);
    // Asks first when a selector's range names the group.
    void deleteGroup(db::OutboundHandlerGroup group);
    void askForGroup();
    void applyIcons();
    void showSubscriptionRefresh(const std::optional<NodeView>& view);
    int layoutWidth() const;

    NodesPageServices m_services;
    settings::AppLocalizations m_texts;
    core::ConnectionControllerState m_connection;
    NodeListState m_state;  // as last published, which is what the table shows
    std::optional<NodeView> m_shownView;  // the view whose rows the table's scroll position is for
    NodeTableModel* m_model;
    NodeGroupBar* m_groupBar;
    QToolButton* m_test;
    QToolButton* m_speedTest;
    QToolButton* m_add;
    QHBoxLayout* m_top;
    SubscriptionRefreshButton* m_subscriptionRefresh = nullptr;
    NodesToolbar* m_toolbar;
    NodeTable* m_table;
    QLabel* m_empty;  // in the table's place while there is nothing to show
    MultiSelectBar* m_multiBar;
    QPointer<QMenu> m_rowMenu;
    engine::Subscription m_nodeStates;
    engine::Subscription m_connectionStates;
};

} // namespace nodes
