/*
 * Lays out the columns of the node table and turns mouse events into signals. A new look or a
 * resize leads to applyWidths, which sizes the header sections and hands the same widths to the
 * delegate, so titles and cells stay aligned. A left press is kept in m_press; moving far enough
 * makes it a drag, and a release on the same row without a drag becomes a tap. Spinners run on a
 * one-shot timer that painting starts again while one is needed.
 */
#include "NodeTable.h"

#include "NodeTableHeader.h"

#include "NodeColumns.h"
#include "NodeTableModel.h"

#include "MakeChild.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace nodes {

using settings::Col;

NodeTable::NodeTable(NodeTableModel& model, QWidget* parent)
    : QTableView(parent), m_model(model), m_header(ui::makeChild<NodeTableHeader>(this)),
      m_delegate(ui::makeChild<NodeRowDelegate>(this, model)) {
    setObjectName(QStringLiteral("nodeTable"));
    setHorizontalHeader(m_header);
    setModel(&model);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    // updateGeometries computes the scroll range as rows times kRowHeight, so no row may take
    // another height.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(NodeRowDelegate::kRowHeight);
    verticalHeader()->setDefaultSectionSize(NodeRowDelegate::kRowHeight);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Arrows move over the cells, Space or Enter taps the current one (ui::KeyboardActs); Tab
    // leaves the table.
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSortingEnabled(false);
    m_spinners.setSingleShot(true);
    m_spinners.setInterval(80);
    connect(&m_spinners, &QTimer::timeout, this, &NodeTable::turnSpinners);
}

NodeTable::~NodeTable() = default;

void NodeTable::setRowLook(NodeRowLook look, int windowWidth, bool chinese) {
    m_look = std::move(look);
    m_windowWidth = windowWidth;
    m_chinese = chinese;
    applyWidths();
}

void NodeTable::applyWidths() {
    const QList<Col>& columns = m_look.columns;
    const int available = viewport()->width();
    int fixed = 2 * NodeRowDelegate::kEdge;
    int shares = 0;
    for (const Col column : columns) {
        if (const auto width = nodeColumnWidth(column, m_windowWidth, m_chinese)) fixed += *width;
        else shares += nodeColumnShare(column);
    }
    // When the fixed columns alone fill the table, the sharing columns get 0 rather than a
    // negative width.
    const int left = std::max(0, available - fixed);
    QList<int> widths;
    widths.reserve(columns.size());
    int shared = 0;
    int sharesSoFar = 0;
    for (const Col column : columns) {
        if (const auto width = nodeColumnWidth(column, m_windowWidth, m_chinese)) {
            widths.push_back(*width);
            continue;
        }
        // Each takes its share of the rounded total so far, so the shares add up to what is left.
        sharesSoFar += nodeColumnShare(column);
        // With 100 left and three columns of share 1, upTo runs 33, 66, 100 and the widths are 33,
        // 33 and 34.
        const int upTo = shares > 0 ? left * sharesSoFar / shares : 0;
        widths.push_back(upTo - shared);
        shared = upTo;
    }
    if (!widths.isEmpty()) {
        // The edge space counted in fixed goes into the outer columns; a single column gets both,
        // 16 pixels.
        widths.front() += NodeRowDelegate::kEdge;
        widths.back() += NodeRowDelegate::kEdge;
    }
    for (int i = 0; i < widths.size() && i < m_header->count(); ++i) {
        if (m_header->sectionSize(i) != widths[i]) m_header->resizeSection(i, widths[i]);
    }
    NodeRowLook look = m_look;
    look.widths = std::move(widths);
    m_delegate->setLook(std::move(look));
    viewport()->update();
}

void NodeTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    applyWidths();
}

void NodeTable::updateGeometries() {
    QTableView::updateGeometries();
    // Room after the last row, so that the last row clears the bars that float over the table.
    const int content = m_model.rowCount() * NodeRowDelegate::kRowHeight + kEndSpace;
    // Replaces the range the base class just set, which has no end space. 20 rows in a viewport
    // 400 high give 20 * 50 + 70 = 1070, so the bar runs to 670.
    const int maximum = std::max(0, content - viewport()->height());
    verticalScrollBar()->setRange(0, maximum);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(NodeRowDelegate::kRowHeight / 2);
}

void NodeTable::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // takeSpinnerPainted stands first so that its flag is cleared at each paint, even during a
    // lookup. Once a paint finds no spinner and no lookup, the timer is not started again and the
    // turning stops.
    if ((m_delegate->takeSpinnerPainted() || m_header->look().countryLookupRunning) && !m_spinners.isActive())
        m_spinners.start();
}

void NodeTable::turnSpinners() {
    // Twelve steps of 30 degrees make a full turn. The update below leads to the paint that starts
    // the timer again.
    m_spinnerPhase = (m_spinnerPhase + 1) % 12;
    m_delegate->setSpinnerPhase(m_spinnerPhase);
    m_header->setSpinnerPhase(m_spinnerPhase);
    viewport()->update();
}

void NodeTable::mousePressEvent(QMouseEvent* event) {
    m_press.reset();
    const QModelIndex index = indexAt(event->position().toPoint());
    const NodeRowPtr row = index.isValid() ? m_model.rowAt(index.row()) : nullptr;
    if (!row) {
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        emit rowMenuRequested(row, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    m_press = Press{row, index.column(), event->position().toPoint(), visualRect(index).topLeft()};
    event->accept();
}

void NodeTable::mouseMoveEvent(QMouseEvent* event) {
    if (!m_press || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    const bool onSelect = m_press->column >= 0 && m_press->column < m_look.columns.size() &&
                          m_look.columns[m_press->column] == Col::select;
    // Once dragging is set it stays, even if the pointer comes back near the press, so the release
    // no longer taps.
    if (!m_press->dragging && (at - m_press->position).manhattanLength() < QApplication::startDragDistance()) return;
    m_press->dragging = true;
    // Measured from the pressed cell's corner as it stood at the press: a y of 120 lies two rows
    // further down, a negative one above.
    if (onSelect) emit dragChecked(m_press->row, QPointF(at - m_press->cellOrigin));
    event->accept();
}

void NodeTable::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<Press> press = std::exchange(m_press, std::nullopt);
    event->accept();
    if (!press || press->dragging || event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const NodeRowPtr row = index.isValid() ? m_model.rowAt(index.row()) : nullptr;
    // Ids are compared, not pointers, since the row's record may have been replaced between press
    // and release; the tap then carries the current record and the column under the release.
    if (!row || row->id() != press->row->id() || index.column() >= m_look.columns.size()) return;
    emit cellTapped(row, m_look.columns[index.column()]);
}

void NodeTable::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double-click is one tap: the press that came with it taps nothing more.
    m_press.reset();
    event->accept();
}

} // namespace nodes
