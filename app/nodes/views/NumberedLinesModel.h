#pragma once

#include "TextLines.h"

#include <QAbstractListModel>

namespace nodes {

// A failure list over compact lines: row n reads "<n>. <line>". Each text is made as its row is
// drawn, so a list of millions costs nothing beyond the lines until scrolled to.
class NumberedLinesModel final : public QAbstractListModel {
public:
    NumberedLinesModel(engine::TextLines lines, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    engine::TextLines m_lines;
};

} // namespace nodes
