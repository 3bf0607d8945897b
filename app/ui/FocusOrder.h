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
// The first stop that takes typing or a choice (a text box, a drop-down, a spin box); none if none.
QWidget* firstField(const QList<QWidget*>& stops);

} // namespace ui
