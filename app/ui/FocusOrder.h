#pragma once

#include <QList>

class QScrollArea;
class QWidget;

namespace ui {

// Marks an input whose check failed, or clears the mark, so the editor around it can bring the
// first failing one into view and give it the focus after a refused save.
void markFieldInvalid(QWidget& input, bool invalid);
bool isFieldMarkedInvalid(const QWidget& input);

// The shown widgets under `root` that Tab stops at, in the order a reader sees them: top to
// bottom, then left to right. What scrolls in `scroll` goes by its place in the scrolled content,
// between what stands above and below the scroll area.
QList<QWidget*> focusStopsInVisualOrder(QWidget& root, const QScrollArea* scroll);
// Set on a widget that leads Tab through its own stops (an editor, a drawer): reading order
// below stops at it.
inline constexpr char kOwnTabOrderProperty[] = "ownTabOrder";

// Set on a list whose rows move by drag: they move by Alt+Up and Alt+Down too.
inline constexpr char kReorderableProperty[] = "reorderable";

// The shown Tab stops of `scope` in reading order, by the widget tree: a widget's children in rows
// from the top, each row from the left, every child's own stops where it stands. So a side panel
// is read before the page beside it, and what is made late stands among its neighbours.
QList<QWidget*> tabStopsInReadingOrder(QWidget& scope);
// Moves the focus from `from` to the next (or previous) stop of its window in reading order, round
// at the ends. False, and nothing moved, where a widget of its own leads Tab or in a popup.
bool focusNextInReadingOrder(QWidget& from, bool next);

// The first stop that takes typing or a choice (a text box, a drop-down, a spin box); none if none.
QWidget* firstField(const QList<QWidget*>& stops);

} // namespace ui
