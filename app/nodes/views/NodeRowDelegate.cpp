/*
 * Paints the cells of the node table, keeping the measured texts of rows so that repainting does
 * not lay them out again. paint() asks built() for the row's entry, which comes from a cache by
 * node id or is made by build(); the cell is then drawn from that entry, the node's record and the
 * model. The look (columns, widths, font, mode) goes into the measuring, so setLook empties the
 * cache when it changes. Spinners leave a flag behind that takeSpinnerPainted reads and resets.
 */
#include "NodeRowDelegate.h"


#include "NodeColumns.h"
#include "NodeTableModel.h"
#include "NodeTexts.h"

#include <QPainter>
#include <QPainterPath>

namespace nodes {

using settings::Col;

namespace {

constexpr int kPad = 4;             // inside a cell, left and right of its text
constexpr qreal kTextSize = 12;     // names, addresses and protocols before they shrink
constexpr qreal kSmallSize = 10;
// Leaves 4 pixels above and below a text block centred in the row.
constexpr int kBoxHeight = NodeRowDelegate::kRowHeight - 8;  // of the texts in a row
constexpr int kRemarkOnlyHeight = 33;  // the name above the protocol line
constexpr int kCacheLimit = 4000;   // rows kept measured; a scroll through thousands starts over

const QColor kUsable(0x2e, 0xaa, 0x5c);
const QColor kIPv4(0x2f, 0x80, 0xed);
const QColor kIPv6(0xe8, 0x43, 0x93);

QFont sized(const QFont& base, qreal size) {
    QFont font = base;
    font.setPointSizeF(size);
    return font;
}

// The lines from the box's left edge, the block centred in its height.
void drawLines(QPainter& painter, const QRect& box, const FittedText& text) {
    if (text.shaped.isEmpty()) return;
    painter.save();
    painter.setFont(text.font);
    // Text larger than its box is cut at the edge and does not run into the next cell.
    painter.setClipRect(box);
    // Two lines of 15 in a box 50 high start 10 below its top.
    int y = box.top() + (box.height() - text.height()) / 2;
    for (const QStaticText& line : text.shaped) {
        // A line's own height can differ from the font's by a pixel; centred in its slot.
        const qreal top = y + (text.lineHeight - line.size().height()) / 2;
        painter.drawStaticText(QPointF(box.left(), top), line);
        y += text.lineHeight;
    }
    painter.restore();
}

void drawSwitch(QPainter& painter, const QRect& cell, bool on, const QPalette& palette) {
    // A switch at 0.8 of its 36 by 20 size.
    const QSizeF size(36 * 0.8, 20 * 0.8);
    const QRectF track(cell.center().x() - size.width() / 2 + 0.5, cell.center().y() - size.height() / 2 + 0.5,
                       size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? palette.color(QPalette::Highlight) : palette.color(QPalette::PlaceholderText));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The track is 28.8 by 16, so the knob is 12 across and keeps 2 pixels from the track's edge.
    const qreal knob = track.height() - 4;
    const qreal x = on ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    painter.restore();
}

void drawDot(QPainter& painter, QPointF centre, qreal radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

// Whether a row built from `before` draws as one built from `after` would: the inputs of build().
bool showsTheSame(const NodeRow& before, const NodeRow& after) {
    // The flag and the test results are left out on purpose: they are painted from the record or
    // the model and never measured. The selection is in because the row marks depend on it.
    return before.name == after.name && before.protocolText == after.protocolText &&
           before.handler.selected == after.handler.selected &&
           nodeAddressText(before.handler) == nodeAddressText(after.handler) &&
           nodeSniText(before.handler) == nodeSniText(after.handler);
}

} // namespace

NodeRowDelegate::NodeRowDelegate(const NodeTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_flags(QColor(0x80, 0x86, 0x8f)) {}

NodeRowDelegate::~NodeRowDelegate() = default;

// An equal look keeps the cache, so calling this again without a change costs no measuring.
void NodeRowDelegate::setLook(NodeRowLook look) {
    if (look == m_look) return;
    m_look = std::move(look);
    m_built.clear();
}

// Tells whether a spinner was painted since the last call, and starts over.
bool NodeRowDelegate::takeSpinnerPainted() { return std::exchange(m_spinnerPainted, false); }

QSize NodeRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int column = index.column();
    // A column that has no width yet gets 0.
    return {column < m_look.widths.size() ? m_look.widths[column] : 0, kRowHeight};
}

// The row must exist, as paint() checks first. The reference points into the cache and holds only
// until the next call, which may insert or clear.
const NodeRowDelegate::Built& NodeRowDelegate::built(int row) const {
    const NodeRowPtr record = m_model.rowAt(row);
    const QModelIndex first = m_model.index(row, 0);
    // Only a connected, automatic selection marks nodes as in use; otherwise both flags are false
    // whatever the model says.
    const bool autoConnected = m_look.connected && m_look.mode == settings::ProxySelectorMode::auto_;
    const bool inUse4 = autoConnected && m_model.data(first, NodeTableModel::InUse4Role).toBool();
    const bool inUse6 = autoConnected && m_model.data(first, NodeTableModel::InUse6Role).toBool();
    // Looked up by node id, not row number, so sorting the table does not lose the measured texts.
    const auto found = m_built.find(record->id());
    if (found != m_built.end() && found->inUse4 == inUse4 && found->inUse6 == inUse6) {
        if (found->row == record) return *found;
        // A row read again (a reload, a sort back to the stored order) mostly shows what it showed:
        // its texts are kept, and only a row whose texts changed is measured again.
        if (showsTheSame(*found->row, *record)) {
            // The entry must take the new record even though its texts stay: painting reads the
            // flag code and the test state from it.
            found->row = record;
            return *found;
        }
    }
    // Clearing comes before the insert, so the entry returned below survives. With 4000 rows kept,
    // the next one to be measured empties the cache and becomes its only entry.
    if (m_built.size() >= kCacheLimit) m_built.clear();
    return *m_built.insert(record->id(), build(record, inUse4, inUse6));
}

NodeRowDelegate::Built NodeRowDelegate::build(const NodeRowPtr& row, bool inUse4, bool inUse6) const {
    // Counts the rows really measured; a row found in the cache does not add to it.
    ++m_measured;
    Built built;
    built.row = row;
    built.inUse4 = inUse4;
    built.inUse6 = inUse6;
    built.marks = showRowMarks(RowMarkInputs{inUse4, inUse6, m_look.activeColumn, m_look.mode,
                                             row->handler.selected, m_look.narrowLayout});
    const QFont text = sized(m_look.font, kTextSize);
    // One slot for every column, also those without text, so paintCell can use the column number
    // as the index.
    built.texts.resize(static_cast<std::size_t>(m_look.columns.size()));
    for (qsizetype c = 0; c < m_look.columns.size(); ++c) {
        // Must match the insets in paint() and paintCell, or lines would be broken for a width
        // other than the one drawn. A column 120 wide leaves 112, less kEdge if it is first or
        // last, and twice that if it is the only one. At 0 or below fitText gives no lines.
        int width = (c < m_look.widths.size() ? m_look.widths[c] : 0) - 2 * kPad;
        if (c == 0) width -= kEdge;
        if (c == m_look.columns.size() - 1) width -= kEdge;
        FittedText& fitted = built.texts[static_cast<std::size_t>(c)];
        switch (m_look.columns[c]) {
        // Starts at 12 points and may shrink to 10, on up to 4 lines within the row's box.
        case Col::remark: fitted = fitText(row->name, text, width, {10, 4, kBoxHeight}); break;
        case Col::remarkProtocol:
            fitted = fitText(row->name, text, width, {10, 4, kRemarkOnlyHeight});
            // Start and minimum are the same size, so this line never shrinks: what does not fit
            // on two lines ends in an ellipsis.
            built.protocolLine = fitText(row->protocolText, sized(m_look.font, kSmallSize), width, {kSmallSize, 2, 0});
            break;
        case Col::address: fitted = fitText(nodeAddressText(row->handler), text, width, {10, 2, kBoxHeight}); break;
        // The minimum equals the starting size, so a long protocol wraps and is then cut, but
        // keeps its size.
        case Col::protocol: fitted = fitText(row->protocolText, text, width, {12, 4, kBoxHeight}); break;
        case Col::sni: fitted = fitText(nodeSniText(row->handler), text, width, {kTextSize, 1, 0}); break;
        // Nothing to measure: paintCell draws these from the record or the model, so a new test
        // result needs no new layout.
        case Col::select:
        case Col::countryIcon:
        case Col::usable:
        case Col::speed:
        case Col::ping:
        case Col::active: break;
        }
    }
    return built;
}

void NodeRowDelegate::prepareFonts(const QFont& base) {
    // Latin letters, Chinese characters and a flag emoji usually come from different fonts.
    // Shaping them here makes Qt load those fonts before rows need them; the fitted results are
    // dropped.
    const QString sample = QStringLiteral("Aa 1 \u9999\u6e2f \U0001F1ED\U0001F1F0");
    // Too narrow to fit at any size, so it is shaped at each one down to the smallest.
    fitText(sample, sized(base, kTextSize), 1, {10, 4, kBoxHeight});
    fitText(sample, sized(base, kSmallSize), 1, {kSmallSize, 2, 0});
}

void NodeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view can ask for a cell whose row is gone or whose column the current look does not
    // have; neither is painted.
    if (!index.isValid() || !m_model.rowAt(index.row()) || index.column() >= m_look.columns.size()) return;
    const Built& row = built(index.row());
    QRect cell = option.rect;
    // The outer cells give up kEdge on their outer side, the same amount build() took off their
    // text width.
    if (index.column() == 0) cell.setLeft(cell.left() + kEdge);
    if (index.column() == m_look.columns.size() - 1) cell.setRight(cell.right() - kEdge);
    paintCell(*painter, cell, option, row, index);
    // Drawn after the cell so that the marks lie on top, and from the full rectangle, so they can
    // use the edge strip the cell gave up.
    if (index.column() == 0 && row.marks) paintMarks(*painter, option.rect, row);
}

void NodeRowDelegate::paintCell(QPainter& painter, const QRect& cell, const QStyleOptionViewItem& option,
                                const Built& row, const QModelIndex& index) const {
    const int column = index.column();
    const db::OutboundHandler& h = row.row->handler;
    const QPalette& palette = option.palette;
    const QRect textBox = cell.adjusted(kPad, 0, -kPad, 0);
    painter.setPen(palette.color(QPalette::Text));
    switch (m_look.columns[column]) {
    case Col::select: {
        // The tick is read from the model at each paint and is not part of the cached entry.
        const bool checked = index.data(NodeTableModel::CheckedRole).toBool();
        const QIcon& box = m_icons.icon(checked ? QStringLiteral("check_box") : QStringLiteral("check_box_blank"),
                                       checked ? palette.color(QPalette::Highlight)
                                               : palette.color(QPalette::PlaceholderText));
        box.paint(&painter, QRect(cell.center().x() - 11, cell.center().y() - 11, 22, 22));
        break;
    }
    case Col::countryIcon: {
        const QPixmap& flag = m_flags.pixmapFor(h.countryCode);
        const int size = m_flags.size();
        // QRect::center() rounds down for an even width, hence the + 1: in a cell 40 wide starting
        // at 0 the centre is 19, and a 24 pixel flag starts at 8, with 8 free on both sides.
        painter.drawPixmap(QRect(cell.center().x() - size / 2 + 1, cell.center().y() - size / 2 + 1, size, size), flag);
        break;
    }
    case Col::remark:
    case Col::address:
    case Col::protocol:
    case Col::sni: drawLines(painter, textBox, row.texts[static_cast<std::size_t>(column)]); break;
    case Col::remarkProtocol: {
        const FittedText& name = row.texts[static_cast<std::size_t>(column)];
        // Name and protocol line are centred as one block: heights of 30 and 12 in a cell 60 high
        // start 9 below its top.
        const int total = name.height() + row.protocolLine.height();
        const int top = cell.top() + (cell.height() - total) / 2;
        drawLines(painter, QRect(textBox.left(), top, textBox.width(), name.height()), name);
        painter.setPen(palette.color(QPalette::PlaceholderText));
        drawLines(painter, QRect(textBox.left(), top + name.height(), textBox.width(), row.protocolLine.height()),
                  row.protocolLine);
        break;
    }
    case Col::usable:
        // A running test hides the earlier result. Otherwise 1 and above gives a green dot, -1 and
        // below a grey one, and 0 leaves the cell empty.
        if (h.isUsabilityTesting) paintSpinner(painter, cell, palette.color(QPalette::Highlight));
        else if (h.ok >= 1) drawDot(painter, QRectF(cell).center(), 5, kUsable);
        else if (h.ok <= -1) drawDot(painter, QRectF(cell).center(), 5, palette.color(QPalette::PlaceholderText));
        break;
    case Col::speed:
    case Col::ping: {
        // Ping has no test flag of its own here: it spins together with the usable column.
        const bool testing = m_look.columns[column] == Col::speed ? h.isSpeedTesting : h.isUsabilityTesting;
        if (testing) {
            paintSpinner(painter, cell, palette.color(QPalette::Highlight));
            break;
        }
        painter.setFont(sized(m_look.font, kTextSize));
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
        break;
    }
    case Col::active: drawSwitch(painter, cell, h.selected, palette); break;
    }
}

void NodeRowDelegate::paintMarks(QPainter& painter, const QRect& rowRect, const Built& row) const {
    const db::OutboundHandler& h = row.row->handler;
    // In manual mode the in-use flags are false, so a row has either this dot without text or the
    // IP marks, never both.
    const bool manualSelected = m_look.mode == settings::ProxySelectorMode::manual && h.selected;
    const QFont small = sized(m_look.font, 7);
    painter.save();
    painter.setFont(small);
    const int lineHeight = QFontMetrics(small).height();
    const int x = rowRect.left() + 1;
    // At the row's top and bottom edges, clear of the check box or flag in the middle.
    const auto mark = [&](int y, const QColor& color, const QString& text) {
        // The dot is 6 pixels wide from x, which leaves a gap of 2 before the text at x + 8.
        drawDot(painter, QPointF(x + 3, y + lineHeight / 2.0), 3, color);
        if (text.isEmpty()) return;
        painter.setPen(color);
        painter.drawText(QRect(x + 8, y, 40, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    if (row.inUse4 || manualSelected) mark(rowRect.top() + 2, kIPv4, row.inUse4 ? QStringLiteral("IPv4") : QString());
    if (row.inUse6) {
        // IPv6 moves to the bottom edge only when the top is taken; alone it sits at the top. For
        // a row from 0 to 59 and a line height of 10, the lower mark starts at 48.
        const bool below = row.inUse4 || manualSelected;
        mark(below ? rowRect.bottom() - 1 - lineHeight : rowRect.top() + 2, kIPv6, QStringLiteral("IPv6"));
    }
    painter.restore();
}

void NodeRowDelegate::paintSpinner(QPainter& painter, const QRect& cell, const QColor& color) const {
    // Set from a const paint path, to be collected by takeSpinnerPainted.
    m_spinnerPainted = true;
    const QRectF box(cell.center().x() - 7, cell.center().y() - 7, 14, 14);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign turns the
    // spinner clockwise. Each phase step adds 30 degrees, and 12 steps make a full turn; the arc
    // itself covers 270 degrees.
    painter.drawArc(box, -m_spinnerPhase * 30 * 16, 270 * 16);
    painter.restore();
}

} // namespace nodes
