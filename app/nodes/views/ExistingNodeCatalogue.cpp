/*
 * Reads the nodes of each view on demand and keeps them. The nodes, errors and reading flags sit
 * in parallel vectors with one entry per view, sized once in the constructor. load starts a
 * detached read, which stores its outcome and then emits `loaded`; nodesOf and errorOf give that
 * outcome.
 */
#include "ExistingNodeCatalogue.h"

#include "OutboundRepository.h"

#include "AppError.h"
#include "Detach.h"

namespace nodes {
namespace {

// Puts the view of all nodes first exactly once, whether the list had it or not: [A, all, B] and
// [A, B] both become [all, A, B].
QList<NodeView> withAllNodes(QList<NodeView> views) {
    views.removeIf([](const NodeView& view) { return std::holds_alternative<db::AllNodesSource>(view); });
    views.prepend(db::AllNodesSource{});
    return views;
}

} // namespace

ExistingNodeCatalogue::ViewNodes::ViewNodes(QList<db::OutboundHandler> rows) : m_rows(std::move(rows)) {
    m_nodes.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Keeps positions of the usable rows instead of copying them. If row 1 of four has no
        // outbound, m_nodes is 0, 2, 3 and node(1) is row 2.
        if (m_rows[i].config.has_outbound()) m_nodes << i;
    }
}

const x::OutboundHandlerConfig& ExistingNodeCatalogue::ViewNodes::node(qsizetype index) const {
    return m_rows[m_nodes[index]].config.outbound();
}

QString ExistingNodeCatalogue::ViewNodes::name(qsizetype index) const { return QString::fromStdString(node(index).tag()); }

ExistingNodeCatalogue::ExistingNodeCatalogue(ExistingNodeSources sources, QObject* parent)
    : QObject(parent), m_repository(sources.repository), m_views(withAllNodes(std::move(sources.views))),
      m_nodes(static_cast<std::size_t>(m_views.size())), m_errors(static_cast<std::size_t>(m_views.size())),
      m_isReading(static_cast<std::size_t>(m_views.size()), false) {}

QString ExistingNodeCatalogue::viewName(qsizetype view) const { return nodeViewName(m_views.at(view)); }

const ExistingNodeCatalogue::ViewNodes* ExistingNodeCatalogue::nodesOf(qsizetype view) const {
    const auto& nodes = m_nodes.at(static_cast<std::size_t>(view));
    return nodes ? &*nodes : nullptr;
}

QString ExistingNodeCatalogue::errorOf(qsizetype view) const { return m_errors.at(static_cast<std::size_t>(view)); }

void ExistingNodeCatalogue::load(qsizetype view) {
    const auto index = static_cast<std::size_t>(view);
    // A view already read or being read is left alone. A failed one is neither, so calling this
    // again retries it.
    if (m_nodes.at(index) || m_isReading.at(index)) return;
    m_isReading[index] = true;
    engine::detach(read(this, m_repository, m_views.at(view), view), QStringLiteral("LoadExistingNodes"));
}

QCoro::Task<> ExistingNodeCatalogue::read(QPointer<ExistingNodeCatalogue> self, db::OutboundRepository& repository,
                                          NodeView view, qsizetype index) {
    QString error;
    QList<db::OutboundHandler> rows;
    try {
        auto reading = repository.getHandlersOf(std::move(view));
        rows = co_await std::move(reading);
    } catch (const engine::AppError& e) {
        error = e.text();
    }
    // The read is detached and can outlast the catalogue, so no member may be touched before this
    // check.
    if (!self) co_return;  // the editor closed while the view was read
    const auto at = static_cast<std::size_t>(index);
    self->m_isReading[at] = false;
    self->m_errors[at] = error;
    // An empty view is stored too, so it counts as read and is not fetched again.
    if (error.isEmpty()) self->m_nodes[at].emplace(std::move(rows));
    // Emitted last, so that listeners find the nodes or the error in place.
    emit self->loaded(index);
}

} // namespace nodes
