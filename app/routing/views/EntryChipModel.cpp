#include "EntryChipModel.h"

namespace routing {

QString plainToolTip(const QString& text) {
    return QStringLiteral("<span style=\"white-space: pre-wrap\">%1</span>").arg(text.toHtmlEscaped());
}

EntryChipModel::EntryChipModel(QObject* parent) : QAbstractListModel(parent) {}

void EntryChipModel::setChips(QList<EntryChip> chips) {
    if (chips == m_chips) return;
    beginResetModel();
    m_chips = std::move(chips);
    endResetModel();
}

int EntryChipModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_chips.size());
}

QVariant EntryChipModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_chips.size()) return {};
    const EntryChip& chip = m_chips.at(index.row());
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
