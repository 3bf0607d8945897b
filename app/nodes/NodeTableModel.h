#pragma once

#include "NodeListState.h"

#include "SettingsTypes.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace nodes {

// The node table over the node list's state: a row per shown node, a column per visible column.
// A new state is applied as the row signals that lead to it, matched by id, so the view keeps
// its scroll position and persistent indexes while answers come in. UI thread only.
class NodeTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // What a delegate needs besides the display text.
    enum Role {
        IdRole = Qt::UserRole + 1,
        OkRole,
        CheckedRole,
        SelectedRole,
        UsabilityTestingRole,
        SpeedTestingRole,
        CountryCodeRole,
        ProtocolTextRole,  // the small line under the name in remarkProtocol
        InUse4Role,        // the core reports the node in use; the view adds the status and the mode
        InUse6Role,
        InvalidRole,       // the configuration could not be read: deletable, not editable
    };

    explicit NodeTableModel(QObject* parent = nullptr);

    void setState(const NodeListState& state);
    void setColumns(QList<settings::Col> columns);

    const QList<settings::Col>& columns() const { return m_columns; }
    // Null outside the rows.
    NodeRowPtr rowAt(int row) const;
    std::optional<int> rowOf(std::int64_t id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct InUse {
        std::int64_t v4 = 0;
        std::int64_t v6 = 0;
    };

    // Runs of places, first and last, whose row changed.
    using Runs = std::vector<std::pair<int, int>>;

    using Places = std::vector<std::uint32_t>;

    void applyRows(const NodeRows& next, const Places* sortedFrom, InUse before);
    // Takes next's rows in one layout change when next[i] is the row shown at sortedFrom[i], each
    // shown row once; false otherwise. Compares the row objects, never reads them.
    bool takeSortedRows(const NodeRows& next, const Places* sortedFrom, InUse before);
    bool hasSameIdsInOrder(const NodeRows& next) const;
    // Takes next's rows in one layout change when next holds exactly the same ids in another
    // order, and signals the places whose row or in-use mark changed; false otherwise.
    bool reorderInPlace(const NodeRows& next, InUse before);
    void resetRows(const NodeRows& next);
    void removeGoneRows(const QHash<std::int64_t, int>& nextIndex);
    void reorderKeptRows(const QHash<std::int64_t, int>& nextIndex, qsizetype nextSize);
    void insertNewRows(const NodeRows& next);
    // Into an empty model: every row in one insert.
    void takeFirstRows(const NodeRows& next);
    // Place by id; fewer entries than rows when an id repeats.
    const QHash<std::int64_t, int>& rowIndex() const;
    // Takes next's rows and signals the places whose row or in-use mark changed.
    void takeRows(const NodeRows& next, InUse before);
    void emitChanged(const Runs& changed);
    // The rows whose in-use mark moved since before, as changed.
    void markMovedInUse(InUse before);
    bool inUseChanged(std::int64_t id, InUse before) const;
    // Signals the check box of every row when the marks changed: one signal, whatever their number.
    void takeChecked(const QSet<std::int64_t>& checked);

    NodeRows m_rows;
    NodeRows m_gone;  // removed in this update, freed at its end
    QList<settings::Col> m_columns;
    mutable std::optional<QHash<std::int64_t, int>> m_rowOfId;  // none until rowIndex() needs it
    QSet<std::int64_t> m_checked;
    InUse m_inUse;
};

} // namespace nodes
