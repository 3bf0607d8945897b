#include "KeyboardFocus.h"

#include "MakeChild.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace ui {

namespace {

// The ring lies this far around the widget, outside it, so it is seen against the background.
constexpr int kGap = 1;
constexpr int kWidth = 2;
constexpr int kOutset = kGap + kWidth;

// The widget a user sees as focused: a spin box or a drop-down rather than the line inside it.
QWidget* shownFocus(QWidget* focus) {
    while (focus && !qobject_cast<QTabBar*>(focus) && !focus->isWindow() && focus->parentWidget() &&
           focus->parentWidget()->focusProxy() == focus)
        focus = focus->parentWidget();
    return focus;
}

// Where the mark goes, in the window's coordinates: the widget, or a tab bar's current tab.
QRect markedRect(QWidget& target, QWidget& window) {
    QRect rect = target.rect();
    if (auto* tabs = qobject_cast<QTabBar*>(&target); tabs && tabs->currentIndex() >= 0)
        rect = tabs->tabRect(tabs->currentIndex());
    // In a list or table, the item the keys act on.
    if (auto* view = qobject_cast<QAbstractItemView*>(&target); view && view->currentIndex().isValid()) {
        const QRect item = view->visualRect(view->currentIndex()) & view->viewport()->rect();
        if (!item.isEmpty()) return item.translated(view->viewport()->mapTo(&window, QPoint(0, 0)));
    }
    return rect.translated(target.mapTo(&window, QPoint(0, 0)));
}

// What of the window the widget can be seen in: the window less what scrolled out of view.
QRect visiblePart(QWidget& target, QWidget& window) {
    QRect visible = window.rect();
    for (QWidget* up = target.parentWidget(); up && up != &window; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up)
            visible &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
    return visible;
}

// A field the keyboard types into.
bool takesTyping(const QWidget* widget) {
    if (widget->property(kFirstStopProperty).toBool()) return true;  // an editor's first stop
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return true;
    auto* box = qobject_cast<const QComboBox*>(widget);
    return box && box->isEditable();
}

} // namespace

// The ring itself: a child of the focused widget's window above all its content, taking no input.
class FocusRing final : public QWidget {
public:
    explicit FocusRing(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("focusMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // Rings `marked` (in the parent's coordinates) within `visible`. Where a scroll area's edge
    // cuts the ring (a row as wide as the list), it runs along that edge, over the widget, so
    // all four sides show.
    void ring(const QRect& marked, const QRect& visible) {
        setGeometry(marked.adjusted(-kOutset, -kOutset, kOutset, kOutset) & visible);
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QApplication::palette().color(QPalette::Highlight), kWidth);
        painter.setPen(pen);
        const QRectF ringRect = QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0);
        painter.drawRoundedRect(ringRect, 6, 6);
    }
};

KeyboardFocus::KeyboardFocus() {
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &KeyboardFocus::place);
    QApplication::instance()->installEventFilter(this);
}

KeyboardFocus::~KeyboardFocus() {
    QApplication::instance()->removeEventFilter(this);
    if (m_ring) m_ring->deleteLater();
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        // A tab character is seldom wanted in a form's text area; leaving it by Tab always is.
        if (auto* area = qobject_cast<QPlainTextEdit*>(watched)) area->setTabChangesFocus(true);
        else if (auto* text = qobject_cast<QTextEdit*>(watched)) text->setTabChangesFocus(true);
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A window coming back or a closed popup gives the focus back as it was; the style sees
        // the widget's events too.
        if (watched->isWidgetType() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Qt hands the focus on (as by Tab) when the focused widget hides or goes; a page that
            // a click opened takes it in the same window. Neither is news to a user at the mouse,
            // unless it lands where typing goes, or in a window of its own (a dialog).
            auto* widget = static_cast<QWidget*>(watched);
            const bool handedOn = m_pointerInput && (!m_left || !m_left->isVisible());
            const bool sameWindow = m_pointerInput && widget->window() == m_pressedWindow;
            m_shown = reason != Qt::MouseFocusReason && !handedOn && !(sameWindow && !takesTyping(widget));
        }
        m_pending.start();
        break;
    }
    case QEvent::MouseButtonPress:
        // A tap the keyboard made (KeyboardActs) is the keyboard's.
        if (!event->spontaneous()) break;
        m_pointerInput = true;
        if (auto* widget = qobject_cast<QWidget*>(watched)) m_pressedWindow = widget->window();
        break;
    case QEvent::KeyPress: m_pointerInput = false; break;
    case QEvent::FocusOut:
        if (auto* widget = qobject_cast<QWidget*>(watched)) m_left = widget;
        m_pending.start();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: m_pending.start(); break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::KeyRelease:
    case QEvent::LayoutRequest:
    case QEvent::ZOrderChange:
        // What moves the focused widget, or covers it.
        if (m_target && watched != m_ring && watched->isWidgetType() &&
            (watched == m_target || static_cast<QWidget*>(watched)->isAncestorOf(m_target) ||
             static_cast<QWidget*>(watched)->parentWidget() == m_target->window()))
            m_pending.start();
        break;
    default: break;
    }
    return false;
}

void KeyboardFocus::place() {
    m_target = shownFocus(QApplication::focusWidget());
    QWidget* window = m_target ? m_target->window() : nullptr;
    const bool marks = m_shown && window && window != m_target && m_target->isVisible() &&
                       window->windowType() != Qt::Popup && window->isActiveWindow();
    if (!marks) {
        if (m_ring) m_ring->hide();
        return;
    }
    if (!m_ring) m_ring = makeChild<FocusRing>(window);
    else if (m_ring->parentWidget() != window) m_ring->setParent(window);
    m_ring->ring(markedRect(*m_target, *window), visiblePart(*m_target, *window));
}

} // namespace ui
