/*
 * Counts a viewport's paints at which a predicate holds, from an event filter that lets every
 * event through.
 */
#include "TablePaints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace bench {

TablePaints::TablePaints(QWidget& viewport, std::function<bool()> shows)
    : m_viewport(viewport), m_shows(std::move(shows)) {
    m_viewport.installEventFilter(this);
}

void TablePaints::finish() {
    if (m_count == 0) QCoreApplication::sendPostedEvents();
    // A repaint is synchronous, so any count it adds is in before finish() returns.
    if (m_count == 0) m_viewport.repaint();
}

bool TablePaints::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_viewport && event->type() == QEvent::Paint && m_shows()) ++m_count;
    return false;
}

} // namespace bench
