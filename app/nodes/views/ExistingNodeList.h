#pragma once

#include "AppLocalizations.h"
#include "ExistingNodeCatalogue.h"

#include <QWidget>

class QLineEdit;
class QListView;

namespace nodes {

// The most nodes a view lists as menu entries: a menu of more would not fit an 600-high screen,
// so a longer view shows the searchable list, which does.
inline constexpr qsizetype kMenuNodeLimit = 15;

class NodeNameModel;

// A view's nodes as a list with a search field, for views with too many nodes for a menu. The
// names come from outside and are shown as written.
class ExistingNodeList final : public QWidget {
    Q_OBJECT
public:
    explicit ExistingNodeList(const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    // The nodes must outlive the list.
    void setNodes(const ExistingNodeCatalogue::ViewNodes& nodes);
    QLineEdit& search() const { return *m_search; }
    QListView& list() const { return *m_list; }
    // The rows the search leaves.
    qsizetype shownCount() const;
    // Chooses the shown row, as a click on it does.
    void choose(qsizetype shownRow);

signals:
    // The node's place among all the view's nodes.
    void chosen(qsizetype index);

private:
    settings::AppLocalizations m_texts;
    QLineEdit* m_search;
    QListView* m_list;
    NodeNameModel* m_names;
};

} // namespace nodes
