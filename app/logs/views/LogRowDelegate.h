#pragma once

#include "PreparedTexts.h"

#include <QStyledItemDelegate>

namespace logs {

class ConnectionLogList;

// Draws the list's rows: time, badge, problem mark, application and text. No widget per row.
class LogRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LogRowDelegate(ConnectionLogList& list, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ConnectionLogList& m_list;
    mutable PreparedTexts m_texts;  // a cache: painting changes nothing
};

} // namespace logs
