#pragma once

#include "LogItems.h"
#include "LogRowLayout.h"
#include "TextWidths.h"

#include <QListView>

#include <optional>

class QPropertyAnimation;

namespace logs {

class ConnectionLogModel;

// The log's list: fixed rows of 36 over the view. A list scrolled to its end follows new rows;
// one scrolled up keeps the rows on screen in place, also in a full view where every new row
// pushes the oldest out. While the pointer is over it, the list holds still as a scrolled-up one
// does, and follows again when the pointer leaves if it followed before. A tap acts on the row
// that was under the pointer when it was pressed.
class ConnectionLogList final : public QListView {
    Q_OBJECT
public:
    static constexpr int kScrollToEndMs = 300;

    ConnectionLogList(ConnectionLogModel& model, QWidget* parent = nullptr);

    void setRowContext(RowContext context);
    const RowContext& rowContext() const { return m_context; }
    ConnectionLogModel& logModel() const { return m_model; }
    // After the model took a new state.
    void afterRebuild();
    // Moves to the end of the list in an ease-in-out glide; nothing while the list is hidden.
    void animateToEnd();
    bool isFollowing() const { return m_following && !m_holding; }
    bool isCompact() const { return width() < kCompactListWidth; }
    // Where the parts of a shown row are, in the viewport's coordinates.
    std::optional<RowLayout> rowLayout(int row) const;

signals:
    void entryTapped(const logs::ConnectionLogEntry& entry);
    void rejectTapped(const logs::RejectLogEntry& entry);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isBeingScrolled() const;
    void keepShownRows();
    void setHolding(bool holding);
    // The item whose tappable part is at `position`, if any.
    std::optional<ConnectionLogItem> tappableItemAt(QPoint position) const;

    ConnectionLogModel& m_model;
    RowContext m_context;
    bool m_following = true;
    bool m_holding = false;           // the pointer is over the list
    bool m_movingRows = false;        // the list itself moves the scroll position
    std::optional<ConnectionLogItem> m_pressed;
    std::optional<ConnectionLogItem> m_remembered;  // the view's newest item at the last rebuild
    QPropertyAnimation* m_glide;
    mutable TextWidths m_widths;  // a cache: measuring is no change of the list
};

} // namespace logs
