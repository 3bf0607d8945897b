#include "DialogFit.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPointer>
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
        const QSize room = m_window->size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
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
        const QPoint centre = m_window->mapToGlobal(QPoint(m_window->width() / 2, m_window->height() / 2));
        m_dialog.move(centre - QPoint(size.width() / 2, size.height() / 2));
    }

    QDialog& m_dialog;
    QPointer<QWidget> m_window;
    QScrollArea& m_scroll;
    QObject* m_content;
    int m_preferredWidth;
    QTimer m_pending;
};

} // namespace

void fitDialogToContent(QDialog& dialog, QWidget& window, QScrollArea& scroll, int preferredWidth) {
    std::make_unique<DialogFitter>(dialog, window, scroll, preferredWidth).release();  // owned by the dialog
}

} // namespace ui
