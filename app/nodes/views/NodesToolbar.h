#pragma once

#include "NodeListEvents.h"
#include "NodeListState.h"

#include "AppLocalizations.h"

#include <QToolButton>

#include <functional>
#include <vector>

class QMenu;

namespace nodes {

// The menu button at the right end of the nodes page's top bar: the country lookup, multi-select,
// adding and deleting groups, deleting unusable nodes and the columns of a small window. The menu
// follows the state, but never changes while it is open.
class NodesToolbar final : public QToolButton {
    Q_OBJECT
public:
    NodesToolbar(std::function<void(NodeListEvent)> send, QWidget* parent = nullptr);

    // canAddGroup: whether "Add Group" can ask for a name.
    void setState(const NodeListState& state, const settings::AppLocalizations& texts, bool canAddGroup);
    QMenu& toolMenu() const { return *m_menu; }

signals:
    void addGroupRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Shown {
        bool multiSelect = false;
        QList<NodeView> views;
        NodeColumnVisibility columns;
        settings::Language language = settings::Language::en;
        bool canAddGroup = false;
        bool operator==(const Shown&) const = default;
    };

    void rebuild();
    QMenu& submenu(QMenu& parent, const QString& name, const QString& title);

    std::function<void(NodeListEvent)> m_send;
    QMenu* m_menu;
    std::vector<QMenu*> m_submenus;
    Shown m_shown;
    bool m_dirty = true;
};

} // namespace nodes
