/*
 * Serves the chips to the view from one of two sources, a stored list or a function that makes the
 * chip of a row. Whether m_lazy has a chipAt decides which one is read, for the count as for the
 * chips. Each setter fills one source and empties the other within a single model reset, so the
 * view never sees a mix of both.
 */
#include "EntryChipModel.h"

namespace routing {

QString plainToolTip(const QString& text) {
    return QStringLiteral("<span style=\"white-space: pre-wrap\">%1</span>").arg(text.toHtmlEscaped());
}

EntryChipModel::EntryChipModel(QObject* parent) : QAbstractListModel(parent) {}

void EntryChipModel::setChips(QList<EntryChip> chips) {
    // While a lazy list is in use m_chips is empty, so the comparison alone would take a new empty
    // list for unchanged and leave the lazy rows standing.
    if (!m_lazy.chipAt && chips == m_chips) return;
    beginResetModel();
    m_chips = std::move(chips);
    m_lazy = {};
    endResetModel();
}

void EntryChipModel::setLazyChips(LazyChips chips) {
    beginResetModel();
    m_chips.clear();
    m_lazy = std::move(chips);
    endResetModel();
}

EntryChip EntryChipModel::chipAt(int row) const { return m_lazy.chipAt ? m_lazy.chipAt(row) : m_chips.at(row); }

int EntryChipModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return m_lazy.chipAt ? m_lazy.count : static_cast<int>(m_chips.size());
}

QVariant EntryChipModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const EntryChip chip = chipAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return chip.text;
    case Qt::ToolTipRole:
        // Escaped inside markup of our own: a tooltip would read a bare entry as rich text.
        return plainToolTip(chip.text);
    case ChipRole:
        return QVariant::fromValue(chip);
    default:
        return {};
    }
}

} // namespace routing
