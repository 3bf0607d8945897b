#include "WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui {
namespace {

// An input whose value a wheel turn changes.
bool turnsWithWheel(const QWidget& widget) {
    if (qobject_cast<const QScrollBar*>(&widget)) return false;  // scrolling is what the wheel is for
    return qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QAbstractSlider*>(&widget);
}

// The input a widget belongs to: itself, or the spin box or editable drop-down whose line it is.
QWidget* inputOf(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (turnsWithWheel(*widget)) return widget;
    QWidget* parent = widget->parentWidget();
    if (qobject_cast<QLineEdit*>(widget) && !widget->isWindow() && parent && turnsWithWheel(*parent)) return parent;
    return nullptr;
}

// Focus by click and Tab stays; focus by the wheel goes, so a wheel turn never selects the input.
void withoutWheelFocus(QWidget& input) {
    if (input.focusPolicy() == Qt::WheelFocus) input.setFocusPolicy(Qt::StrongFocus);
}

QAbstractScrollArea* scrollAreaAround(QWidget& input) {
    for (QWidget* up = input.parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up)
            return area;
    return nullptr;
}

} // namespace

WheelGuard::WheelGuard() {
    for (QWidget* widget : QApplication::allWidgets())
        if (turnsWithWheel(*widget)) withoutWheelFocus(*widget);
    QApplication::instance()->installEventFilter(this);
}

WheelGuard::~WheelGuard() { QApplication::instance()->removeEventFilter(this); }

void WheelGuard::noteChoice(QWidget& input, const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress: m_chosen = &input; break;
    case QEvent::FocusIn:
        switch (static_cast<const QFocusEvent&>(event).reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason: m_chosen = &input; break;
        default: break;  // given by the program, or back from a popup or another window
        }
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
        // A popup of its own or another window takes the focus only for a while.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && m_chosen == &input)
            m_chosen = nullptr;
        break;
    }
    default: break;
    }
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Polish && type != QEvent::Wheel && type != QEvent::FocusIn && type != QEvent::FocusOut &&
        type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        return false;
    QWidget* input = inputOf(watched);
    if (!input) return false;
    if (type != QEvent::Polish && type != QEvent::Wheel) {
        noteChoice(*input, *event);
        return false;
    }
    withoutWheelFocus(*input);
    if (type != QEvent::Wheel || (input->hasFocus() && m_chosen == input)) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    QAbstractScrollArea* area = scrollAreaAround(*input);
    if (!area) {
        // Nothing to scroll here: the wheel goes on to the parents as if the input were not there.
        wheel->ignore();
        return true;
    }
    QWidget* viewport = area->viewport();
    QWheelEvent scroll(static_cast<QWidget*>(watched)->mapTo(viewport, wheel->position()), wheel->globalPosition(),
                       wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                       wheel->inverted(), wheel->source(), wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &scroll);
    wheel->accept();
    return true;
}

} // namespace ui
