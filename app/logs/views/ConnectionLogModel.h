#pragma once

#include "ConnectionLogState.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>

#include <functional>

namespace logs {

// The rows of the page's list over the controller's current view, one per item, oldest first.
// A row's node name that is not known yet is asked for once and shown when it comes.
class ConnectionLogModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using NameLookup = std::function<QCoro::Task<QString>(QString tag)>;

    explicit ConnectionLogModel(NameLookup lookup, QObject* parent = nullptr);

    // Tells the list what changed: rows added at the end, every row's content, or a new view.
    void setState(const ConnectionLogState& state);
    const ConnectionLogItem* itemAt(int row) const;
    const ConnectionLogItem* newest() const;
    // The node name for an entry made without one: the tag until the lookup answers.
    QString nodeName(const ConnectionLogEntry& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The row's main text, for accessibility.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    NameLookup m_lookup;
    std::shared_ptr<const LogRingBuffer> m_view;
    int m_rows = 0;
    QHash<QString, QString> m_names;  // tag -> name, or the tag while asked for
};

} // namespace logs
