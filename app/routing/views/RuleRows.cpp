/*
 * Builds the rows that show routing rules, in a read-only form that folds open and in a list whose
 * rows can be opened, deleted and moved. The reorderable list watches each row through an event
 * filter and turns presses, drags and key presses into signals carrying row indexes. It changes no
 * order itself: whoever receives a signal updates the rules and calls setRows again, which
 * rebuilds the rows and gives the indexes their new meaning. Press and drag state lives in the
 * list rather than in the rows, so it is reset with each rebuild.
 */
#include "RuleRows.h"

#include "Card.h"
#include "FocusOrder.h"
#include "MakeChild.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace routing {

namespace {

// Lays out one horizontal line per entry, the label first and then its items. The widgets belong
// to the summary from the start, and each row layout is handed to the column, so nothing here
// needs deleting by hand.
QWidget* makeSummary(const QList<SummaryLine>& lines, QWidget* parent) {
    auto* summary = ui::makeChild<QWidget>(parent);
    summary->setObjectName(QStringLiteral("ruleSummary"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(28, 4, 0, 4);
    for (const SummaryLine& line : lines) {
        auto row = std::make_unique<QHBoxLayout>();
        row->setSpacing(6);
        QLabel* label = ui::makePlainLabel(summary, QStringLiteral("summaryLabel"));
        // The summary's label carries its own colon.
        label->setText(line.label);
        // A hidden widget takes no room in a layout, so a line without a label starts directly
        // with its items.
        label->setVisible(!line.label.isEmpty());
        row->addWidget(label);
        for (const QString& item : line.items) {
            QLabel* text = ui::makePlainLabel(summary, QStringLiteral("summaryItem"));
            text->setText(item);
            row->addWidget(text);
        }
        // The stretch takes the spare width, which keeps the label and items packed at the left.
        row->addStretch(1);
        column->addLayout(row.release());
    }
    summary->setLayout(column.release());
    return summary;
}

QFrame* makeDivider(QWidget* parent) {
    auto* line = ui::makeChild<QFrame>(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// The arrow and the hidden summary are set separately here and must agree: a right arrow means
// closed. Later changes go through setExpanded, which updates both.
ExpandableRuleRow::ExpandableRuleRow(QWidget* heading, const QList<SummaryLine>& lines, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("expandableRuleRow"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(8, 6, 8, 6);
    auto top = std::make_unique<QHBoxLayout>();
    m_toggle = ui::makeChild<QToolButton>(this);
    m_toggle->setObjectName(QStringLiteral("expandRule"));
    m_toggle->setProperty("flat", true);
    m_toggle->setArrowType(Qt::RightArrow);
    top->addWidget(m_toggle);
    heading->setParent(this);
    top->addWidget(heading, 1);
    column->addLayout(top.release());
    m_lines = makeSummary(lines, this);
    m_lines->hide();
    column->addWidget(m_lines);
    setLayout(column.release());
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
}

// Asks isHidden and not isVisible, because isVisible is also false while a parent is not shown
// yet. With it, a row opened before its page appears would still report itself closed.
bool ExpandableRuleRow::isExpanded() const { return !m_lines->isHidden(); }

void ExpandableRuleRow::setExpanded(bool expanded) {
    m_lines->setVisible(expanded);
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

QFrame* makeRuleBox(QWidget* parent) {
    auto* box = ui::makeChild<QFrame>(parent);
    box->setObjectName(QStringLiteral("ruleBox"));
    box->setProperty("card", true);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    box->setLayout(column.release());
    return box;
}

// The cast relies on the box coming from makeRuleBox, which gives it a QVBoxLayout. A divider goes
// in before every row but the first, so three rows make five layout items.
void addRuleRow(QFrame& box, QWidget* row) {
    auto* column = static_cast<QVBoxLayout*>(box.layout());
    if (column->count() > 0) column->addWidget(makeDivider(&box));
    row->setParent(&box);
    column->addWidget(row);
}

ReorderableRuleList::ReorderableRuleList(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("reorderableRules"));
    setProperty(ui::kReorderableProperty, true);
    setProperty("card", true);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    m_column = column.get();
    setLayout(column.release());
    // The drop line is a child of the list but not in the column, so it can be placed freely over
    // the rows without moving them.
    m_dropLine = ui::makeChild<QFrame>(this);
    m_dropLine->setObjectName(QStringLiteral("dropLine"));
    m_dropLine->setStyleSheet(QStringLiteral("background: palette(highlight);"));
    m_dropLine->hide();
}

// Replaces all rows. The order matters: the old rows are still listed in m_rows while the column
// is emptied, since that list tells rows from dividers.
void ReorderableRuleList::setRows(const std::vector<QWidget*>& headings, const QString& deleteText) {
    for (QWidget* row : m_rows) {
        row->hide();
        row->deleteLater();  // a row's own click may have led here
    }
    // takeAt hands over the layout item but not its widget. Rows are already due for deletion, so
    // this deletes the dividers, which are kept nowhere else.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        const std::unique_ptr<QLayoutItem> owned(item);
        if (item->widget() && std::find(m_rows.begin(), m_rows.end(), item->widget()) == m_rows.end())
            item->widget()->deleteLater();
    }
    // Old rows live until the event loop deletes them and still have the filter installed. Once
    // they are out of m_rows, rowOf gives -1 and their events pass through untouched.
    m_rows.clear();
    m_deletes.clear();
    m_pressedRow = -1;
    m_isDragging = false;
    // Reads the wish for focus and clears it in one step, so it serves one rebuild and a later
    // setRows does not take the focus again.
    const int focusRow = std::exchange(m_focusAfterMove, -1);
    for (std::size_t i = 0; i < headings.size(); ++i) {
        if (i > 0) m_column->addWidget(makeDivider(this));
        auto* row = ui::makeChild<QFrame>(this);
        row->setObjectName(QStringLiteral("ruleRow"));
        row->setCursor(Qt::PointingHandCursor);
        auto line = std::make_unique<QHBoxLayout>();
        line->setContentsMargins(8, 6, 4, 6);
        headings[i]->setParent(row);
        line->addWidget(headings[i], 1);
        auto* remove = ui::makeChild<QToolButton>(row);
        remove->setObjectName(QStringLiteral("deleteRule"));
        remove->setProperty("flat", true);
        remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        remove->setToolTip(deleteText);
        remove->setAccessibleName(deleteText);
        // The button keeps the row's position by value. It stays right because every setRows makes
        // new buttons with new positions.
        const int index = static_cast<int>(i);
        connect(remove, &QToolButton::clicked, this, [this, index] { emit deleteRequested(index); });
        line->addWidget(remove);
        row->setLayout(line.release());
        row->installEventFilter(this);
        // The heading and its children let the mouse through, so presses land on the row, where
        // the filter sees them. The delete button is left out and gets its own clicks.
        for (QWidget* child : headings[i]->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
        headings[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_column->addWidget(row);
        m_rows.push_back(row);
        m_deletes.push_back(remove);
    }
    // The new list may be shorter than the one in which the key was pressed, so the index is
    // checked again.
    if (focusRow >= 0 && focusRow < rowCount()) m_rows[static_cast<std::size_t>(focusRow)]->setFocus(Qt::OtherFocusReason);
}

int ReorderableRuleList::rowOf(QObject* watched) const {
    const auto found = std::find(m_rows.begin(), m_rows.end(), watched);
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

// Counts the rows whose middle lies above y, giving 0 to rowCount(). With middles at 20, 60 and
// 100, y = 70 gives 2: between the second and third rows.
int ReorderableRuleList::dropPosition(int y) const {
    int position = 0;
    for (QWidget* row : m_rows) {
        if (row->geometry().center().y() < y) ++position;
    }
    return position;
}

bool ReorderableRuleList::eventFilter(QObject* watched, QEvent* event) {
    const int row = rowOf(watched);
    if (row < 0) return QFrame::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool up = key->key() == Qt::Key_Up;
        if (key->modifiers() != Qt::AltModifier || (!up && key->key() != Qt::Key_Down)) break;
        const int to = up ? row - 1 : row + 1;
        // At either end no signal is sent, but the key is still consumed.
        if (to >= 0 && to < rowCount()) {
            // Set before the signal, since its receiver may call setRows at once and the focus is
            // read there.
            m_focusAfterMove = to;
            // The target counts the moved row as still in place, so moving down needs row + 2: row
            // 1 going below row 2 sends moved(1, 3), and going up it sends moved(1, 0).
            emit moved(row, up ? to : row + 2);
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton) break;
        m_pressedRow = row;
        // Positions are kept in the list's coordinates, the same ones dropPosition compares with
        // the row geometry. Qt keeps sending moves to the pressed row, even when the pointer is
        // over another.
        m_pressPos = widget->mapTo(this, press->position().toPoint());
        m_isDragging = false;
        return true;
    }
    case QEvent::MouseMove: {
        if (m_pressedRow < 0) break;
        const QPoint at = widget->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
        // Small movements still count as a tap. Once the drag distance is reached the press stays
        // a drag, even if the pointer comes back.
        if (!m_isDragging && (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            m_isDragging = true;
        if (m_isDragging) {
            const int position = dropPosition(at.y());
            // Position rowCount() has no row to sit above, so the line goes under the last one.
            // m_rows is not empty here, because the watched row was found in it.
            const int lineY = position < rowCount() ? m_rows[static_cast<std::size_t>(position)]->geometry().top()
                                                    : m_rows.back()->geometry().bottom();
            m_dropLine->setGeometry(4, lineY - 1, width() - 8, 2);
            m_dropLine->raise();
            m_dropLine->show();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_pressedRow < 0) break;
        // The state is cleared before any signal goes out, as the receiver may rebuild the rows;
        // the local copy keeps the index.
        const int from = std::exchange(m_pressedRow, -1);
        m_dropLine->hide();
        const QPoint at = widget->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (std::exchange(m_isDragging, false)) {
            // A drop around the row's own place is reported too: both moved(1, 1) and moved(1, 2)
            // leave row 1 where it is.
            emit moved(from, dropPosition(at.y()));
        } else if (widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            emit activated(from);
        }
        return true;
    }
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace routing
