#pragma once

#include "EntryChip.h"

#include <QAbstractListModel>
#include <QList>

namespace routing {

// The chips of an entry list as rows, so that a large set costs one view, not one widget each.
class EntryChipModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ChipRole = Qt::UserRole + 1 };

    explicit EntryChipModel(QObject* parent = nullptr);

    // An unchanged list keeps the view's scroll position and costs nothing.
    void setChips(QList<EntryChip> chips);
    const QList<EntryChip>& chips() const { return m_chips; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<EntryChip> m_chips;
};

// A tooltip that shows outside text as it is, never as markup.
QString plainToolTip(const QString& text);

} // namespace routing

Q_DECLARE_METATYPE(routing::EntryChip)
