#include "FocusOrder.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

#include <algorithm>
#include <tuple>

namespace ui {
namespace {

const char* const kInvalid = "invalidField";

bool isFocusStop(const QWidget& widget) {
    // A widget that hands its focus on (an editable drop-down to its line) is reached through it;
    // a scroll area only frames what it scrolls.
    if (qobject_cast<const QScrollArea*>(&widget)) return false;
    return widget.isVisible() && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy();
}

} // namespace

void markFieldInvalid(QWidget& input, bool invalid) { input.setProperty(kInvalid, invalid); }

bool isFieldMarkedInvalid(const QWidget& input) { return input.property(kInvalid).toBool(); }

QList<QWidget*> focusStopsInVisualOrder(QWidget& root, const QScrollArea* scroll) {
    const QWidget* content = scroll ? scroll->widget() : nullptr;
    const int scrollTop = scroll ? scroll->mapTo(&root, QPoint(0, 0)).y() : 0;
    using Key = std::tuple<int, int, int>;  // band (above, scrolled, below), top, left
    QList<std::pair<Key, QWidget*>> keyed;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!isFocusStop(*widget)) continue;
        if (content && content->isAncestorOf(widget)) {
            const QPoint at = widget->mapTo(content, QPoint(0, 0));
            keyed.append({Key{1, at.y(), at.x()}, widget});
        } else {
            const QPoint at = widget->mapTo(&root, QPoint(0, 0));
            keyed.append({Key{at.y() < scrollTop ? 0 : 2, at.y(), at.x()}, widget});
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWidget*> stops;
    for (const auto& [key, widget] : keyed) stops.append(widget);
    return stops;
}

QWidget* firstField(const QList<QWidget*>& stops) {
    const auto it = std::find_if(stops.begin(), stops.end(), [](const QWidget* w) {
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
               qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
               qobject_cast<const QTextEdit*>(w);
    });
    return it == stops.end() ? nullptr : *it;
}

} // namespace ui
