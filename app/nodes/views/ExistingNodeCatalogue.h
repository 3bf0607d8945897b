#pragma once

#include "NodeListState.h"

#include "Rows.h"

#include "x/handler.pb.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

namespace db {
class OutboundRepository;
}

namespace nodes {

// What a chain editor reads existing nodes from: the repository and the views it lists (node
// groups, then subscriptions), taken once when it opens. The catalogue puts all nodes first.
struct ExistingNodeSources {
    db::OutboundRepository& repository;
    QList<NodeView> views;
};

// The plain nodes a picker offers, view by view: all nodes first, so that a node in no group is
// reached too, then the sources' views. A view is read when it is first asked for, not before,
// so opening a picker costs nothing per node; chains are left out.
class ExistingNodeCatalogue final : public QObject {
    Q_OBJECT
public:
    // A view's plain nodes, as read: nothing is copied or converted until it is shown.
    class ViewNodes {
    public:
        explicit ViewNodes(QList<db::OutboundHandler> rows);
        qsizetype count() const { return m_nodes.size(); }
        const x::OutboundHandlerConfig& node(qsizetype index) const;
        // The node's tag, as stored.
        QString name(qsizetype index) const;
        std::int64_t id(qsizetype index) const { return m_rows[m_nodes[index]].id; }

    private:
        QList<db::OutboundHandler> m_rows;
        QList<qsizetype> m_nodes;   // the rows that hold a plain node
    };

    explicit ExistingNodeCatalogue(ExistingNodeSources sources, QObject* parent = nullptr);

    qsizetype viewCount() const { return m_views.size(); }
    // The name the view is stored under, untranslated.
    QString viewName(qsizetype view) const;
    // None until the view is read.
    const ViewNodes* nodesOf(qsizetype view) const;
    // Why the last read of the view failed; empty otherwise.
    QString errorOf(qsizetype view) const;
    // Reads the view unless it is read or being read; `loaded` follows, also after a failure.
    void load(qsizetype view);

signals:
    void loaded(qsizetype view);

private:
    static QCoro::Task<> read(QPointer<ExistingNodeCatalogue> self, db::OutboundRepository& repository, NodeView view,
                              qsizetype index);

    db::OutboundRepository& m_repository;
    QList<NodeView> m_views;
    std::vector<std::optional<ViewNodes>> m_nodes;
    std::vector<QString> m_errors;
    std::vector<bool> m_isReading;
};

} // namespace nodes
