/*
 * Unhooks a widget at once but leaves its deletion to the event loop.
 */
#include "DiscardWidget.h"

#include <QWidget>

namespace nodes {

void discardWidget(QWidget& widget) {
    widget.hide();
    widget.setParent(nullptr);
    widget.deleteLater();
}

} // namespace nodes
