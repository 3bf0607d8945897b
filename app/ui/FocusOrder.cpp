/*
 * Works out from the widgets' current geometry where Tab should go. One ordering walks the widget
 * tree and groups siblings into rows, and the focus move takes its next or previous stop from that
 * list. The other flattens all stops below a root and sorts them in bands around a scroll area.
 * Nothing is cached between calls, so a page's layout has to be activated before its order is
 * asked for. The invalid mark lives on the widget itself, as a dynamic property.
 */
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
    // The bit test lets StrongFocus and WheelFocus through as well as TabFocus, but not
    // ClickFocus.
    return widget.isVisible() && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy();
}

// Unlike isFocusStop, this accepts a scroll area whose policy takes Tab, so the two orderings can
// differ by those.
bool isTabStop(const QWidget& widget) {
    return widget.isVisible() && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy();
}

void collectInReadingOrder(QWidget& parent, QList<QWidget*>& stops) {
    QList<QWidget*> children;
    // Direct children only: geometry() is relative to the parent, so tops and lefts compare only
    // among siblings. A hidden child drops out with its whole subtree.
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisible()) children.append(child);
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    // A row: the children whose tops lie above the middle of its first one.
    for (qsizetype start = 0; start < children.size();) {
        // With a first child at top 10 and height 30 the middle is 24: a sibling at top 20 joins
        // the row, one at 24 starts the next.
        const int middle = children[start]->geometry().center().y();
        // Starting one past the first keeps every row non-empty, even for a child of no height, so
        // the outer loop always advances.
        qsizetype end = start + 1;
        while (end < children.size() && children[end]->geometry().top() < middle) ++end;
        std::stable_sort(children.begin() + start, children.begin() + end,
                         [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
        for (qsizetype i = start; i < end; ++i) {
            if (isTabStop(*children[i])) stops.append(children[i]);
            collectInReadingOrder(*children[i], stops);
        }
        start = end;
    }
}

} // namespace

QList<QWidget*> tabStopsInReadingOrder(QWidget& scope) {
    QList<QWidget*> stops;
    collectInReadingOrder(scope, stops);
    return stops;
}

bool focusNextInReadingOrder(QWidget& from, bool next) {
    QWidget* window = from.window();
    if (window->windowType() == Qt::Popup) return false;
    // Starts at the widget itself and checks the window too before stopping there.
    for (QWidget* up = &from; up; up = up->parentWidget()) {
        if (up->property(kOwnTabOrderProperty).toBool()) return false;
        if (up->isWindow()) break;
    }
    const QList<QWidget*> stops = tabStopsInReadingOrder(*window);
    if (stops.isEmpty()) return false;
    const qsizetype count = stops.size();
    const qsizetype at = stops.indexOf(&from);
    // Adding count - 1 steps back without a negative operand to %: of 5 stops, back from 0 gives
    // 4, and on from 4 gives 0. A widget that is no stop itself enters at the first or the last.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget* stop = stops.at(to);
    // The Tab reasons matter to the receiver: a line edit, for one, selects its text on them.
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Scrolled into view, as Qt's own Tab does.
    for (QWidget* up = stop->parentWidget(); up && up != window; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(stop))
            area->ensureWidgetVisible(stop);
    return true;
}

void markFieldInvalid(QWidget& input, bool invalid) { input.setProperty(kInvalid, invalid); }

// A widget that was never marked has no such property, which reads as false.
bool isFieldMarkedInvalid(const QWidget& input) { return input.property(kInvalid).toBool(); }

QList<QWidget*> focusStopsInVisualOrder(QWidget& root, const QScrollArea* scroll) {
    const QWidget* content = scroll ? scroll->widget() : nullptr;
    const int scrollTop = scroll ? scroll->mapTo(&root, QPoint(0, 0)).y() : 0;
    using Key = std::tuple<int, int, int>;  // band (above, scrolled, below), top, left
    QList<std::pair<Key, QWidget*>> keyed;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!isFocusStop(*widget)) continue;
        if (content && content->isAncestorOf(widget)) {
            // Measured in the content, so the key stays the same however far the area is scrolled.
            const QPoint at = widget->mapTo(content, QPoint(0, 0));
            keyed.append({Key{1, at.y(), at.x()}, widget});
        } else {
            const QPoint at = widget->mapTo(&root, QPoint(0, 0));
            // With the scroll area's top at 80, a stop at 20 goes before the scrolled ones, and
            // one at 80 or 500 after them, even if it stands beside the area.
            keyed.append({Key{at.y() < scrollTop ? 0 : 2, at.y(), at.x()}, widget});
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A row: the stops of a band whose tops lie above the middle of its first one, from the left.
    for (qsizetype start = 0; start < keyed.size();) {
        // These names refer into the list, so they hold for this entry only until the row is
        // sorted below.
        const auto& [band, top, left] = keyed[start].first;
        const int middle = top + keyed[start].second->height() / 2;
        qsizetype end = start + 1;
        while (end < keyed.size() && std::get<0>(keyed[end].first) == band && std::get<1>(keyed[end].first) < middle) ++end;
        std::stable_sort(keyed.begin() + start, keyed.begin() + end,
                         [](const auto& a, const auto& b) { return std::get<2>(a.first) < std::get<2>(b.first); });
        start = end;
    }
    QList<QWidget*> stops;
    for (const auto& [key, widget] : keyed) stops.append(widget);
    return stops;
}

// Keeps the order given, so the caller decides what "first" means; an empty list gives null.
QWidget* firstField(const QList<QWidget*>& stops) {
    const auto it = std::find_if(stops.begin(), stops.end(), [](const QWidget* w) {
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
               qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
               qobject_cast<const QTextEdit*>(w);
    });
    return it == stops.end() ? nullptr : *it;
}

} // namespace ui
