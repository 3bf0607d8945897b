#pragma once

#include "AppLocalizations.h"
#include "NodeListState.h"

#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QToolButton;

namespace core {
class MessageHost;
}

namespace db {
class OutboundRepository;
}

namespace nodes {

class NodeListPort;
class SelectorEdits;
class SelectorNodeList;
class SelectorNodeMenu;
class WrappingChips;

// What a node picker of a selector offers: the node groups, then the subscriptions; the view of
// every node is not one a selector picks.
QList<NodeView> pickerViews(const NodeListPort& nodeList);

struct SelectorEditorServices {
    db::OutboundRepository& repository;
    NodeListPort& nodeList;      // its views (the node groups, then the subscriptions) feed the pickers
    core::MessageHost& messages; // where a failed change says so
};

// One selector's range, selection and balancing strategies and node chain, always over the
// configuration its editing holds. Each choice is handed to the editing, which stores it.
class SelectorEditor final : public QWidget {
    Q_OBJECT
public:
    SelectorEditor(std::shared_ptr<SelectorEdits> edits, SelectorEditorServices services,
                   const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~SelectorEditor() override;

    void retranslate(const settings::AppLocalizations& texts);

    WrappingChips& rangeChips() const { return *m_range; }
    WrappingChips& strategyChips() const { return *m_strategy; }
    WrappingChips& balanceChips() const { return *m_balance; }
    QWidget& pickers() const { return *m_pickers; }
    QWidget& balanceSection() const { return *m_balanceSection; }
    QToolButton& nodeButton() const { return *m_nodeButton; }
    QToolButton& groupButton() const { return *m_groupButton; }
    QMenu& groupMenu() const { return *m_groupMenu; }
    SelectorNodeMenu& nodePicker() const { return *m_nodePicker; }
    SelectorNodeList& chain() const { return *m_chain; }
    // What the group menu does as it opens: an entry per view, ticked as the range holds it.
    void listGroups();

private:
    void buildWidgets();
    void applyConfig();
    void drawGroupChecks();

    std::shared_ptr<SelectorEdits> m_edits;
    SelectorEditorServices m_services;
    settings::AppLocalizations m_texts;
    QLabel* m_rangeHeading = nullptr;
    WrappingChips* m_range = nullptr;
    QWidget* m_pickers = nullptr;
    QToolButton* m_nodeButton = nullptr;
    QMenu* m_nodeMenu = nullptr;
    SelectorNodeMenu* m_nodePicker = nullptr;
    QToolButton* m_groupButton = nullptr;
    QMenu* m_groupMenu = nullptr;
    QLabel* m_strategyHeading = nullptr;
    WrappingChips* m_strategy = nullptr;
    QWidget* m_balanceSection = nullptr;
    QLabel* m_balanceHeading = nullptr;
    WrappingChips* m_balance = nullptr;
    QLabel* m_chainHeading = nullptr;
    SelectorNodeList* m_chain = nullptr;
};

} // namespace nodes
