#pragma once

#include "AppLocalizations.h"
#include "NodeListState.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace db {
class OutboundRepository;
}

namespace nodes {

class ExistingNodeCatalogue;
class ExistingNodeList;

// The plain nodes of every view as submenus of a menu, for choosing or for ticking nodes. The
// views are taken each time the menu opens; a view's nodes are read when its submenu first
// opens, and a view with more nodes than a menu holds well shows a searchable list instead.
class SelectorNodeMenu final : public QObject {
    Q_OBJECT
public:
    enum class Mode { pick, check };

    struct Sources {
        db::OutboundRepository& repository;
        std::function<QList<NodeView>()> views; // the node groups, then the subscriptions
    };

    // The menu must outlive this object, which fills it.
    SelectorNodeMenu(QMenu& menu, Mode mode, Sources sources, const settings::AppLocalizations& texts,
                     QObject* parent = nullptr);
    ~SelectorNodeMenu() override;

    // Whether a node is ticked, asked each time the entries are drawn (check mode).
    void setIsChecked(std::function<bool(std::int64_t)> isChecked) { m_isChecked = std::move(isChecked); }
    void retranslate(const settings::AppLocalizations& texts);
    // Draws the ticks again, after a change of the nodes ticked.
    void refreshChecks();

    // What the menu does as it opens: an entry per view.
    void listViews();
    qsizetype viewCount() const { return static_cast<qsizetype>(m_viewMenus.size()); }
    QMenu* viewMenu(qsizetype view) const;
    // What a view's submenu does as it opens: its nodes, read unless they are.
    void openView(qsizetype view);
    // The searchable list of a long view, once shown.
    ExistingNodeList* longList(qsizetype view) const;

signals:
    void chosen(std::int64_t id);
    void toggled(std::int64_t id, bool checked);

private:
    void clearViews();
    void showView(qsizetype view);
    void entryChosen(std::int64_t id);
    bool isChecked(std::int64_t id) const { return m_isChecked && m_isChecked(id); }

    QMenu& m_menu;
    Mode m_mode;
    db::OutboundRepository& m_repository;
    std::function<QList<NodeView>()> m_views;
    settings::AppLocalizations m_texts;
    std::function<bool(std::int64_t)> m_isChecked;
    QList<NodeView> m_shownViews;
    std::unique_ptr<ExistingNodeCatalogue> m_catalogue;
    std::vector<QPointer<QMenu>> m_viewMenus;
    std::vector<QPointer<ExistingNodeList>> m_lists;
};

} // namespace nodes
