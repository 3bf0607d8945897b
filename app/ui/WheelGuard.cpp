#include "WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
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

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel) return false;
    QWidget* input = inputOf(watched);
    if (!input) return false;
    withoutWheelFocus(*input);
    if (event->type() != QEvent::Wheel || input->hasFocus()) return false;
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
