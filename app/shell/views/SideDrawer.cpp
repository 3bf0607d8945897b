#include "SideDrawer.h"

#include "FocusOrder.h"
#include "MakeChild.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace shell {

SideDrawer::SideDrawer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("drawerScrim"));
    setFocusPolicy(Qt::StrongFocus);
    setProperty(ui::kOwnTabOrderProperty, true);
    m_panel = ui::makeChild<QWidget>(this);
    m_panel->setObjectName(QStringLiteral("sideDrawer"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    m_panel->setLayout(column.release());
    parent->installEventFilter(this);
    hide();
}

void SideDrawer::setContent(QWidget* content) {
    content->setParent(m_panel);
    m_panel->layout()->addWidget(content);
    content->show();
}

void SideDrawer::open() {
    place();
    show();
    raise();
    // The keyboard goes with it, as into a dialog: Escape closes it. The focus ring follows the
    // usual rule (none after a click), so the reasons are the ordinary ones.
    m_returnFocus = QApplication::focusWidget();
    const QList<QWidget*> panelStops = stops();
    if (panelStops.isEmpty()) setFocus(Qt::OtherFocusReason);
    else panelStops.front()->setFocus(Qt::OtherFocusReason);
}

void SideDrawer::close() {
    const QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && (focus == this || isAncestorOf(focus));
    hide();
    if (hadFocus && m_returnFocus) m_returnFocus->setFocus(Qt::OtherFocusReason);
}

QList<QWidget*> SideDrawer::stops() const {
    return ui::tabStopsInReadingOrder(*m_panel);
}

// Tab and Shift+Tab go round the panel's stops, never to the page it covers.
bool SideDrawer::focusNextPrevChild(bool next) {
    const QList<QWidget*> panelStops = stops();
    if (panelStops.isEmpty()) return true;
    const qsizetype at = panelStops.indexOf(QApplication::focusWidget());
    const qsizetype count = panelStops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    panelStops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SideDrawer::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    close();
    event->accept();
}

void SideDrawer::mousePressEvent(QMouseEvent* event) {
    if (!m_panel->geometry().contains(event->position().toPoint())) close();
}

void SideDrawer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
}

bool SideDrawer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void SideDrawer::place() {
    const QWidget* host = parentWidget();
    setGeometry(host->rect());
    const int width = qMin(400, qMax(280, host->width() - 56));
    m_panel->setGeometry(host->width() - width, 0, width, host->height());
}

} // namespace shell
