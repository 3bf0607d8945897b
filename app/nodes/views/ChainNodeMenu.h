#pragma once

#include "AppLocalizations.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QStyle;
class QToolButton;

namespace nodes {

class ExistingNodeCatalogue;
class ExistingNodeList;
class SubmenuArrowStyle;

// An insertion point of the chain's path: an add button whose menu puts a new hop, or a hop made
// from an existing node, at its place. The existing nodes are listed per view, each view's
// submenu made when it is reached and its nodes read when it opens; a view with more nodes than
// a menu holds well shows a searchable list instead. Nothing of this is made before it is needed.
class ChainNodeMenu final : public QWidget {
    Q_OBJECT
public:

    // `submenuArrows` draws the views' entries and must outlive the menus.
    ChainNodeMenu(qsizetype gap, ExistingNodeCatalogue& catalogue, SubmenuArrowStyle& submenuArrows,
                  const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    qsizetype gap() const { return m_gap; }
    void setGap(qsizetype gap) { m_gap = gap; }
    ExistingNodeCatalogue& existingNodes() const { return m_catalogue; }
    QToolButton& addButton() const { return *m_add; }

    // The add button's menu, made when first asked for (the button's first press).
    QMenu& menu();
    // "Use Existing Node".
    QMenu& existingMenu();
    // What "Use Existing Node" does as it opens: an entry per view.
    void listViews();
    // The view's submenu, made when its entry is reached.
    QMenu& viewMenu(qsizetype view);
    // Null while the view's entry was never reached.
    QMenu* madeViewMenu(qsizetype view) const;
    // What the view's submenu does as it opens: its nodes, read unless they are.
    void openView(qsizetype view);

signals:
    void newHopWanted(qsizetype gap);
    void existingHopWanted(qsizetype gap, qsizetype view, qsizetype node);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showView(qsizetype view);
    // The view's searchable list while no menu holds it, made when missing.
    ExistingNodeList& longList(qsizetype view);
    void choose(qsizetype view, qsizetype node);

    qsizetype m_gap;
    ExistingNodeCatalogue& m_catalogue;
    SubmenuArrowStyle& m_submenuArrows;
    settings::AppLocalizations m_texts;
    QIcon m_path;
    QToolButton* m_add;
    QMenu* m_menu = nullptr;
    QMenu* m_existing = nullptr;
    std::vector<QAction*> m_viewEntries;
    std::vector<QPointer<QMenu>> m_viewMenus;
    // Made while a view is read, so that a long one shows as soon as its nodes are there; handed
    // to its menu then.
    std::vector<std::unique_ptr<ExistingNodeList>> m_lists;
};

} // namespace nodes
