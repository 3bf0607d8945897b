#pragma once

#include "ExistingNodeCatalogue.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

namespace nodes {

// A view's node names for a list, with a search that keeps the names containing a text (any
// case). Only the rows on screen are converted to text until a search needs them all.
class NodeNameModel final : public QAbstractListModel {
public:
    explicit NodeNameModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // The nodes must outlive the model.
    void setNodes(const ExistingNodeCatalogue::ViewNodes& nodes);
    void setSearch(const QString& text);
    // The shown row's place among all the nodes.
    qsizetype nodeIndex(qsizetype row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const ExistingNodeCatalogue::ViewNodes* m_nodes = nullptr;
    QStringList m_names;   // all of them, once a search asked
    QString m_search;
    QList<qsizetype> m_found;
};

} // namespace nodes
