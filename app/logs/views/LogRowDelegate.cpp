/*
 * Paints log rows from layouts that the list has already worked out. For each row, paint asks the
 * list for the RowLayout by row number and draws its parts in their rectangles; it measures and
 * cuts nothing itself. Short repeated texts go through the PreparedTexts cache, the main text
 * straight to the painter.
 */
#include "LogRowDelegate.h"

#include "ConnectionLogList.h"

#include <QPainter>

namespace logs {

LogRowDelegate::LogRowDelegate(ConnectionLogList& list, QObject* parent) : QStyledItemDelegate(parent), m_list(list) {}

QSize LogRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kLogRowHeight};
}

void LogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<RowLayout> found = m_list.rowLayout(index.row());
    // The badges are checked too, because the palette is read through them.
    if (!found || !m_list.rowContext().badges) return;
    const RowLayout& row = *found;
    const LogPalette& palette = m_list.rowContext().badges->palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(option.font);
    const QColor text = option.palette.color(QPalette::Text);
    painter->setPen(text);
    m_texts.draw(*painter, row.timeRect, Qt::AlignLeft | Qt::AlignVCenter, row.time);

    painter->setPen(Qt::NoPen);
    painter->setBrush(row.badge.colors.container);
    painter->drawRoundedRect(row.badgeRect, 4, 4);
    painter->setPen(row.badge.colors.onContainer);
    m_texts.draw(*painter, row.badgeRect, Qt::AlignCenter, row.badge.text);

    if (row.problem) painter->drawPixmap(row.problemRect, m_list.rowContext().problemIcon);
    if (!row.appName.isEmpty()) {
        painter->setPen(palette.primaryText);
        m_texts.draw(*painter, row.appRect, Qt::AlignLeft | Qt::AlignVCenter, row.appName);
    }
    // The badge and the application name have changed the pen, so the main text sets its colour
    // again.
    painter->setPen(text);
    painter->drawText(row.textRect, Qt::AlignLeft | Qt::AlignVCenter, row.text);
    painter->restore();
}

} // namespace logs
