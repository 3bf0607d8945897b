#include "SidewaysStrip.h"

#include <QEvent>
#include <QScrollBar>

namespace ui {

SidewaysStrip::SidewaysStrip(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int SidewaysStrip::contentHeight() const {
    const QWidget* content = widget();
    const int inner = content ? std::max(content->sizeHint().height(), content->minimumSizeHint().height()) : 0;
    return inner + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
}

QSize SidewaysStrip::sizeHint() const { return {QScrollArea::sizeHint().width(), contentHeight()}; }

QSize SidewaysStrip::minimumSizeHint() const { return {0, contentHeight()}; }

bool SidewaysStrip::eventFilter(QObject* watched, QEvent* event) {
    // The content's own layout requests stop at the content: the rows around the strip learn of
    // its new height only through this area's updateGeometry.
    if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace ui
