/*
 * Turns successive log states into the row signals a Qt view needs, and caches node names by tag.
 * m_rows is the count the views have been told of; reads are bounded by it rather than by the
 * buffer's length. Names are fetched in the background, and an answer repaints the rows through
 * dataChanged.
 */
#include "ConnectionLogModel.h"

#include "ConnectionLogFilter.h"

#include "Detach.h"

#include <QPointer>

namespace logs {
namespace {

// Names of tags seen in the view; a view holds at most 1000 rows, so this stays small.
constexpr qsizetype kKeptNames = 2000;

// The parameters are taken by value because they must outlive the suspension. The model is checked
// after the wait, since store holds a bare pointer to it.
QCoro::Task<> fetchName(ConnectionLogModel::NameLookup lookup, QString tag, QPointer<ConnectionLogModel> model,
                        std::function<void(const QString&, const QString&)> store) {
    const QString name = co_await lookup(tag);
    if (model) store(tag, name);
}

} // namespace

ConnectionLogModel::ConnectionLogModel(NameLookup lookup, QObject* parent)
    : QAbstractListModel(parent), m_lookup(std::move(lookup)) {}

void ConnectionLogModel::setState(const ConnectionLogState& state) {
    const int rows = state.view ? state.view->length() : 0;
    // Another buffer, or fewer rows in the same one, cannot be told as an append, so the views
    // start over.
    if (state.view != m_view || rows < m_rows) {
        beginResetModel();
        m_view = state.view;
        m_rows = rows;
        endResetModel();
        return;
    }
    // Once full, each new item moves every row up by one; a session's end changes a row in place.
    if (m_rows > 0) emit dataChanged(index(0), index(m_rows - 1));
    if (rows > m_rows) {
        // Going from 5 to 8 rows announces rows 5 to 7; m_rows may grow only after this call.
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

const ConnectionLogItem* ConnectionLogModel::itemAt(int row) const {
    return m_view && row < m_rows ? m_view->at(row) : nullptr;
}

const ConnectionLogItem* ConnectionLogModel::newest() const { return itemAt(m_rows - 1); }

QString ConnectionLogModel::nodeName(const ConnectionLogEntry& entry) {
    if (const auto found = m_names.constFind(entry.tag); found != m_names.cend()) return *found;
    if (m_names.size() >= kKeptNames) m_names.clear();
    // The tag goes in before the lookup starts, so repaints meanwhile do not ask again and a
    // lookup that answers at once is not overwritten.
    m_names.insert(entry.tag, entry.tag);
    engine::detach(fetchName(m_lookup, entry.tag, QPointer<ConnectionLogModel>(this),
                             [this](const QString& tag, const QString& name) {
                                 m_names.insert(tag, name);
                                 if (m_rows > 0) emit dataChanged(index(0), index(m_rows - 1));
                             }),
                   QStringLiteral("getHandlerName"));
    return entry.tag;
}

int ConnectionLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant ConnectionLogModel::data(const QModelIndex& index, int role) const {
    const ConnectionLogItem* item = itemAt(index.row());
    if (!item || role != Qt::DisplayRole) return {};
    if (const auto* entry = std::get_if<ConnectionLogEntry>(item)) return entrySearchText(*entry);
    if (const auto* reject = std::get_if<RejectLogEntry>(item)) return reject->shownAddress();
    return {};
}

} // namespace logs
