#include "KeyboardActs.h"

#include "FocusOrder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

namespace ui {

namespace {

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool isMenuKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

// An item view of a window of its own (a drop-down's list, a completer's) keeps its keys.
QAbstractItemView* tappableView(QWidget& widget) {
    auto* view = qobject_cast<QAbstractItemView*>(&widget);
    if (!view || widget.window()->windowType() == Qt::Popup || !view->currentIndex().isValid()) return nullptr;
    return view;
}

// Where a tap by key lands: an item view's current item, else the widget's middle; in the
// coordinates of the widget that takes the pointer's events.
QPoint tapPoint(QWidget& widget, QWidget*& target) {
    if (auto* view = tappableView(widget)) {
        target = view->viewport();
        return view->visualRect(view->currentIndex()).center();
    }
    target = &widget;
    return widget.rect().center();
}

void sendClick(QWidget& target, QPoint at, Qt::MouseButton button) {
    const QPointF global = target.mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &release);
}

// The menu a secondary click on the widget opens: asked for as the menu key asks, else by the
// click itself (rows that open theirs on the press).
void openMenu(QWidget& widget) {
    QWidget* target = nullptr;
    const QPoint at = tapPoint(widget, target);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &menu);
    if (!menu.isAccepted() && (tappableView(widget) || isTappable(widget))) sendClick(*target, at, Qt::RightButton);
}

// A push button a dialog presses on Enter itself.
bool takesEnterItself(QWidget& widget) {
    auto* push = qobject_cast<QPushButton*>(&widget);
    return push && (push->autoDefault() || push->isDefault());
}

void sendKey(QWidget& widget, QEvent::Type type) {
    QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&widget, &key);
}

// A page shown for the first time is laid out only later; its places tell the reading order now.
QWidget* firstStopOf(QWidget& page) {
    if (page.layout()) page.layout()->activate();
    for (QWidget* child : page.findChildren<QWidget*>())
        if (child->layout() && child->isVisible()) child->layout()->activate();
    const QList<QWidget*> stops = tabStopsInReadingOrder(page);
    return stops.isEmpty() ? nullptr : stops.front();
}

// The focus moves from a hidden widget to the first stop, in reading order, of the page shown in
// the place of the one it went with.
void focusShownPlaceOf(QWidget& hidden) {
    for (QWidget* up = hidden.parentWidget(); up; up = up->parentWidget()) {
        if (!up->isVisible()) continue;
        if (QWidget* first = firstStopOf(*up)) {
            first->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace

bool isTappable(const QWidget& widget) {
    if (!widget.testAttribute(Qt::WA_SetCursor) || widget.cursor().shape() != Qt::PointingHandCursor) return false;
    return !qobject_cast<const QAbstractButton*>(&widget) && !qobject_cast<const QAbstractItemView*>(&widget) &&
           !qobject_cast<const QLineEdit*>(&widget) && !qobject_cast<const QComboBox*>(&widget) &&
           !qobject_cast<const QTabBar*>(&widget) && !qobject_cast<const QAbstractSlider*>(&widget);
}

KeyboardActs::KeyboardActs() { QApplication::instance()->installEventFilter(this); }

KeyboardActs::~KeyboardActs() { QApplication::instance()->removeEventFilter(this); }

bool KeyboardActs::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::CursorChange:
        if (isTappable(*widget) && !(widget->focusPolicy() & Qt::TabFocus)) widget->setFocusPolicy(Qt::StrongFocus);
        break;
    case QEvent::MouseButtonPress:
        if (!event->spontaneous()) break;
        m_restoring = false;  // the user moves the focus now
        if (qobject_cast<QAbstractButton*>(widget) || isTappable(*widget)) used(*widget);
        break;
    case QEvent::KeyPress:
        if (widget == QApplication::focusWidget()) return keyPress(*widget, *static_cast<QKeyEvent*>(event));
        break;
    case QEvent::KeyRelease:
        if (widget == QApplication::focusWidget()) return keyRelease(*widget, *static_cast<QKeyEvent*>(event));
        break;
    case QEvent::Show:
        // A stacked widget turns to this page while the focus is on the page going (hidden, or
        // cleared with it): Qt hands the focus on, next.
        if (qobject_cast<QStackedWidget*>(widget->parentWidget()) && !widget->isWindow()) {
            QWidget* focus = widget->window()->focusWidget();
            if (!focus || !focus->isVisible()) {
                m_turnedTo = widget;
                m_remembered = widget->focusWidget();
                QTimer::singleShot(0, this, [this] { m_turnedTo = nullptr; });
            }
        }
        break;
    case QEvent::FocusIn:
        focusIn(*widget, static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::FocusOut:
        if (widget == m_focused.widget && !widget->isVisible()) findReplacement();
        // Qt hands the focus on as the focused widget is disabled; the act it started is running.
        if (!widget->isEnabled() && widget == m_pressed) {
            m_disabled = widget;
            QTimer::singleShot(0, this, [this] {
                QWidget* now = QApplication::focusWidget();
                if (!m_disabled || m_disabled->isEnabled() || !now || now->window() != m_disabled->window()) return;
                m_handedTo = now;
                m_disabled->window()->setFocus(Qt::OtherFocusReason);
            });
        }
        break;
    case QEvent::EnabledChange:
        if (widget == m_disabled && widget->isEnabled()) {
            QWidget* now = QApplication::focusWidget();
            if (!now || now == widget->window() || now == m_handedTo) widget->setFocus(Qt::OtherFocusReason);
            m_disabled = nullptr;
        }
        break;
    default: break;
    }
    return false;
}

void KeyboardActs::focusIn(QWidget& widget, Qt::FocusReason reason) {
    if (widget.isWindow() || widget.window()->windowType() == Qt::Popup) return;
    // Qt hands the focus back to the widget a page last had, even where that widget went with a
    // page turned meanwhile (an editor page closed after its act changed the page below).
    if (!widget.isVisible()) {
        QTimer::singleShot(0, this, [hidden = QPointer<QWidget>(&widget)] {
            if (hidden && hidden == QApplication::focusWidget() && !hidden->isVisible()) focusShownPlaceOf(*hidden);
        });
        return;
    }
    // The program put the focus somewhere on purpose: that stands.
    if (m_restoring && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
        reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        m_restoring = false;
    // A popup that closes gives the focus back to its window: the widget it had may have gone.
    if ((reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) && m_focused.window == widget.window() &&
        (!m_focused.widget || !m_focused.widget->isVisible()) && &widget != m_focused.widget)
        findReplacement();
    // Where the page turned to had no focus of its own, Qt hands it to the page's first widget
    // in the order of making (on the account page, Delete Account): the first in reading order.
    if (m_turnedTo && m_turnedTo->isAncestorOf(&widget) && &widget != m_remembered && reason == Qt::OtherFocusReason) {
        QTimer::singleShot(0, this, [handed = QPointer<QWidget>(&widget), page = m_turnedTo] {
            if (!handed || !page || handed != QApplication::focusWidget()) return;
            if (QWidget* first = firstStopOf(*page); first && first != handed) first->setFocus(Qt::OtherFocusReason);
        });
        m_turnedTo = nullptr;
    }
    if (m_restoring) return;
    remember(widget);
}

void KeyboardActs::used(QWidget& widget) {
    m_pressed = &widget;
    m_trail.removeAll(nullptr);
    m_trail.removeAll(QPointer<QWidget>(&widget));
    m_trail.prepend(&widget);
    if (m_trail.size() > 8) m_trail.removeLast();
}

void KeyboardActs::remember(QWidget& widget) {
    QWidget* window = widget.window();
    m_focused = {&widget, widget.objectName(), widget.metaObject()->className(), window, {}, widget.mapTo(window, QPoint())};
    for (QWidget* up = widget.parentWidget(); up && up != window; up = up->parentWidget()) m_focused.ancestors << up;
    // A widget deleted with the focus gives it up without being hidden first.
    disconnect(m_watch);
    m_watch = connect(&widget, &QObject::destroyed, this, [this] { findReplacement(); });
}

namespace {

// Whether the keyboard can stand on the widget now.
bool stands(const QWidget* widget, const QWidget* window) {
    return widget && widget->window() == window && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus);
}

bool readsBefore(QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); }

} // namespace

void KeyboardActs::fallBack() {
    QWidget* window = m_lost.window;
    QWidget* now = QApplication::focusWidget();
    if (!window || (now && now->window() != window)) return;
    // Within what still shows around it: a press elsewhere long ago (a tab) is not the user's place.
    QWidget* around = window;
    for (const QPointer<QWidget>& up : std::as_const(m_lost.ancestors))
        if (up && up->isVisible()) {
            around = up;
            break;
        }
    for (const QPointer<QWidget>& used : std::as_const(m_trail))
        if (used != m_lost.widget && stands(used, window) && around->isAncestorOf(used) && !qobject_cast<QTabBar*>(used)) {
            if (used != now) used->setFocus(Qt::OtherFocusReason);
            return;
        }
    // The stop at or after its place, else the last before it, in the nearest container still shown.
    for (const QPointer<QWidget>& up : std::as_const(m_lost.ancestors)) {
        if (!up || !up->isVisible()) continue;
        const QList<QWidget*> stops = tabStopsInReadingOrder(*up);
        QWidget* nearest = nullptr;
        for (QWidget* stop : stops) {
            if (stop == m_lost.widget || !stands(stop, window)) continue;
            nearest = stop;
            if (!readsBefore(stop->mapTo(window, QPoint()), m_lost.at)) break;
        }
        if (nearest) {
            if (nearest != now) nearest->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void KeyboardActs::findReplacement() {
    if (!m_focused.window || m_restoring) return;
    m_lost = m_focused;
    m_restoring = true;
    // Once the slot that rebuilt has returned and the new widgets are shown.
    QTimer::singleShot(0, this, [this] { restore(3); });
}

void KeyboardActs::restore(int triesLeft) {
    if (!m_restoring || !m_lost.window) {
        m_restoring = false;
        return;
    }
    for (QWidget* candidate : m_lost.window->findChildren<QWidget*>(m_lost.name)) {
        if (m_lost.name.isEmpty()) break;
        if (candidate == m_lost.widget || candidate->metaObject()->className() != m_lost.kind) continue;
        if (!candidate->isVisible() || !candidate->isEnabled() || !(candidate->focusPolicy() & Qt::TabFocus)) continue;
        m_restoring = false;
        if (QApplication::focusWidget() != candidate) candidate->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (triesLeft > 0) {
        QTimer::singleShot(0, this, [this, triesLeft] { restore(triesLeft - 1); });
        return;
    }
    m_restoring = false;
    fallBack();
}

bool KeyboardActs::keyPress(QWidget& widget, const QKeyEvent& key) {
    // A menu or a drop-down's list has keys of its own.
    if (widget.window()->windowType() == Qt::Popup) return false;
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) {
        m_restoring = false;
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const bool next = key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier);
        return focusNextInReadingOrder(widget, next);
    }
    if (isMenuKey(key)) {
        if (key.isAutoRepeat()) return true;
        openMenu(widget);
        return true;
    }
    const bool space = key.key() == Qt::Key_Space && key.modifiers() == Qt::NoModifier;
    if (!space && !(isEnter(key.key()) && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)) return false;
    if (qobject_cast<QAbstractButton*>(&widget)) {
        used(widget);
        if (space || takesEnterItself(widget)) return false;
        // Enter presses it as Space does: down now, clicked when the key comes up.
        if (!key.isAutoRepeat()) {
            m_tapping = &widget;
            sendKey(widget, QEvent::KeyPress);
        }
        return true;
    }
    if (!tappableView(widget) && !isTappable(widget)) return false;
    if (!key.isAutoRepeat()) m_tapping = &widget;
    return true;
}

bool KeyboardActs::keyRelease(QWidget& widget, const QKeyEvent& key) {
    if (&widget != m_tapping || key.isAutoRepeat()) return false;
    if (!isEnter(key.key()) && key.key() != Qt::Key_Space) return false;
    m_tapping = nullptr;
    if (qobject_cast<QAbstractButton*>(&widget)) {
        if (key.key() == Qt::Key_Space) return false;
        sendKey(widget, QEvent::KeyRelease);
        return true;
    }
    used(widget);
    QWidget* target = nullptr;
    const QPoint at = tapPoint(widget, target);
    sendClick(*target, at, Qt::LeftButton);
    return true;
}

} // namespace ui
