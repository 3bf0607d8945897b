#pragma once

#include "NodeListState.h"

#include "AppLocalizations.h"

#include <QWidget>

class QMenu;
class QPushButton;
class QToolButton;

namespace nodes {

// The bar under the rows while multi-select is on: delete the ticked rows, or add them to a node
// group ("default" included).
class MultiSelectBar final : public QWidget {
    Q_OBJECT
public:
    explicit MultiSelectBar(QWidget* parent = nullptr);

    void setViews(const QList<NodeView>& views, const settings::AppLocalizations& texts);
    QPushButton& deleteButton() const { return *m_delete; }
    QMenu& groupMenu() const { return *m_groups; }

signals:
    void deleteChecked();
    void addCheckedToGroup(const QString& group);

private:
    QPushButton* m_delete;
    QToolButton* m_addToGroup;
    QMenu* m_groups;
    QList<NodeView> m_views;
    std::optional<settings::AppLocalizations> m_texts;
};

} // namespace nodes
