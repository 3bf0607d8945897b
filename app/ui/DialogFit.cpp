#include "DialogFit.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace ui {
namespace {

// Room left around a dialog inside the window.
constexpr int kWindowMargin = 16;

class DialogFitter final : public QObject {
public:
    DialogFitter(QDialog& dialog, QWidget& window, QScrollArea& scroll, int preferredWidth)
        : QObject(&dialog), m_dialog(dialog), m_window(&window), m_scroll(scroll), m_content(scroll.widget()),
          m_preferredWidth(preferredWidth) {
        m_pending.setSingleShot(true);
        m_pending.setInterval(0);
        connect(&m_pending, &QTimer::timeout, this, &DialogFitter::fit);
        window.installEventFilter(this);
        if (m_content) m_content->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool windowChanged = watched == m_window && event->type() == QEvent::Resize;
        // A shown or hidden row, a new tab: the content asks for a new layout. Compared by address
        // only: the content may be going with the dialog.
        const bool contentChanged = watched == m_content && event->type() == QEvent::LayoutRequest;
        if (windowChanged || contentChanged) m_pending.start();
        return false;
    }

private:
    void fit() {
        QWidget* content = m_scroll.widget();
        if (!m_window || !content) return;
        const QSize room = dialogRoom(*m_window).size();
        // What the dialog adds around the scrolling content: the rows above and below it, and
        // the margins of every layout on the way up.
        QSize chrome(2 * m_scroll.frameWidth(), m_dialog.sizeHint().height() - m_scroll.sizeHint().height());
        for (QWidget* up = m_scroll.parentWidget(); up; up = up->parentWidget()) {
            if (up->layout()) chrome.rwidth() += up->layout()->contentsMargins().left() + up->layout()->contentsMargins().right();
            if (up == &m_dialog) break;
        }
        const int scrollBar = m_scroll.verticalScrollBar()->sizeHint().width();
        const int widest = std::max(0, room.width() - chrome.width());
        const int width = std::min(widest, std::max(content->minimumSizeHint().width(), m_preferredWidth));
        const bool wraps = content->hasHeightForWidth() || (content->layout() && content->layout()->hasHeightForWidth());
        const int height = std::max(wraps ? content->heightForWidth(width) : content->sizeHint().height(),
                                    content->minimumSizeHint().height());
        const bool scrolls = height + chrome.height() > room.height();
        const QSize size(std::min(room.width(), width + chrome.width() + (scrolls ? scrollBar : 0)),
                         std::min(room.height(), height + chrome.height()));
        m_dialog.resize(size);
        keepDialogInRoom(m_dialog, *m_window);
    }

    QDialog& m_dialog;
    QPointer<QWidget> m_window;
    QScrollArea& m_scroll;
    QObject* m_content;
    int m_preferredWidth;
    QTimer m_pending;
};

} // namespace

QRect dialogRoom(const QWidget& window) {
    QRect room(window.mapToGlobal(QPoint(0, 0)), window.size());
    if (const QScreen* screen = window.screen()) {
        const QRect onScreen = room.intersected(screen->availableGeometry());
        if (!onScreen.isEmpty()) room = onScreen;
    }
    return room.marginsRemoved(QMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin));
}

void keepDialogInRoom(QWidget& dialog, const QWidget& window) {
    const QRect room = dialogRoom(window);
    if (dialog.width() > room.width() || dialog.height() > room.height()) dialog.resize(dialog.size().boundedTo(room.size()));
    const QPoint centre = window.mapToGlobal(QPoint(window.width() / 2, window.height() / 2));
    const QSize size = dialog.size();
    const int x = std::clamp(centre.x() - size.width() / 2, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y = std::clamp(centre.y() - size.height() / 2, room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    if (dialog.pos() != QPoint(x, y)) dialog.move(x, y);
}

void fitDialogToContent(QDialog& dialog, QWidget& window, QScrollArea& scroll, int preferredWidth) {
    std::make_unique<DialogFitter>(dialog, window, scroll, preferredWidth).release();  // owned by the dialog
}

} // namespace ui
