/*
 * Draws the header cells of the node table and turns clicks on them into signals. Both
 * paintSection and sectionTapped look a section up by its index in m_look.columns, so the look
 * must list the columns in the order of the sections. A click changes nothing here: sortChosen
 * carries the next sort, and the header shows it once a look with that sort is set. While a
 * country lookup runs, its title gives way to a spinner turned through setSpinnerPhase.
 */
#include "NodeTableHeader.h"

#include "NodeRowDelegate.h"

#include "NodeColumns.h"

#include <QPainter>

namespace nodes {

using settings::Col;

namespace {

bool isZh(settings::Language language) { return language == settings::Language::zh; }

// fitHeaderTitle shrinks a title no further than this; after that it elides.
constexpr qreal kLeastTitlePointSize = 7.0;

// The icon a narrow header shows in place of the title, and its size; empty for a title.
std::pair<QString, int> narrowIcon(Col column) {
    switch (column) {
    case Col::countryIcon: return {QStringLiteral("globe"), 20};
    case Col::usable: return {QStringLiteral("usable"), 20};
    case Col::speed: return {QStringLiteral("speed"), 20};
    case Col::ping: return {QStringLiteral("latency"), 20};
    case Col::active: return {QStringLiteral("select"), 28};
    default: return {};
    }
}

// The same columns that narrowIcon gives an icon; they are centred in the wide header too.
bool isCentred(Col column) {
    return column == Col::countryIcon || column == Col::usable || column == Col::speed || column == Col::ping ||
           column == Col::active;
}

} // namespace

QString nodeColumnTitle(Col column, settings::Language language) {
    const bool zh = isZh(language);
    switch (column) {
    case Col::select: return {};
    case Col::countryIcon: return zh ? QStringLiteral("地区") : QStringLiteral("Area");
    case Col::remark:
    case Col::remarkProtocol: return zh ? QStringLiteral("备注") : QStringLiteral("Remark");
    case Col::address: return zh ? QStringLiteral("地址") : QStringLiteral("Address");
    case Col::protocol: return zh ? QStringLiteral("协议") : QStringLiteral("Protocol");
    case Col::sni: return QStringLiteral("SNI");
    case Col::usable: return zh ? QStringLiteral("可用") : QStringLiteral("Usable");
    case Col::speed: return zh ? QStringLiteral("速度") : QStringLiteral("Speed");
    case Col::ping: return zh ? QStringLiteral("延迟") : QStringLiteral("Latency");
    case Col::active: return zh ? QStringLiteral("使用") : QStringLiteral("Select");
    }
    return {};
}

HeaderTitle fitHeaderTitle(const QFont& base, const QString& title, int room, bool sorted) {
    // A sorted title is bold, with the arrow beside it; where a fixed column is too narrow for
    // both, the title takes a smaller type before it would lose letters.
    QFont font = base;
    font.setWeight(sorted ? QFont::Bold : QFont::Medium);
    // From 9 points the steps are 8.5, 8, 7.5 and 7; max keeps 7.3 from falling to 6.8. A font
    // sized in pixels reports a point size of -1, so it is not shrunk and goes straight to
    // eliding.
    while (QFontMetrics(font).horizontalAdvance(title) > room && font.pointSizeF() > kLeastTitlePointSize)
        font.setPointSizeF(std::max(kLeastTitlePointSize, font.pointSizeF() - 0.5));
    const QFontMetrics metrics(font);
    const QString shown = metrics.horizontalAdvance(title) <= room ? title : metrics.elidedText(title, Qt::ElideRight, room);
    return {font, shown};
}

NodeTableHeader::NodeTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("nodeTableHeader"));
    setSectionsClickable(true);
    // With the sections fixed in order, logical index 0 is the leftmost cell, which paintSection
    // relies on for the edge space.
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setSectionResizeMode(QHeaderView::Fixed);
    // A style's minimum would widen narrow sections, and the header would no longer match the
    // widths given to the row delegate, which can be 0.
    setMinimumSectionSize(0);
    setFixedHeight(kHeight);
    connect(this, &QHeaderView::sectionClicked, this, &NodeTableHeader::sectionTapped);
}

QSize NodeTableHeader::sizeHint() const { return {QHeaderView::sizeHint().width(), kHeight}; }

void NodeTableHeader::setLook(HeaderLook look) {
    if (look == m_look) return;
    m_look = std::move(look);
    viewport()->update();
}

void NodeTableHeader::setSpinnerPhase(int phase) {
    m_spinnerPhase = phase;
    // The phase is kept in any case, but without a lookup nothing here turns, so no repaint is
    // asked for.
    if (m_look.countryLookupRunning) viewport()->update();
}

void NodeTableHeader::sectionTapped(int logicalIndex) {
    // The look may list fewer columns than there are sections: before the first setLook it lists
    // none.
    if (logicalIndex < 0 || logicalIndex >= m_look.columns.size()) return;
    const Col column = m_look.columns[logicalIndex];
    if (column == Col::select) {
        emit checkAllRequested();
        return;
    }
    // The lookup's spinner stands in the title and takes no taps.
    if (column == Col::countryIcon && m_look.countryLookupRunning) return;
    if (!isSortableColumn(column)) return;
    emit sortChosen(nextNodeSort(m_look.sort, column));
}

void NodeTableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (logicalIndex < 0 || logicalIndex >= m_look.columns.size()) return;
    const Col column = m_look.columns[logicalIndex];
    const QPalette& colors = palette();
    painter->save();
    painter->fillRect(rect, colors.color(QPalette::Window));
    QRect cell = rect;
    // The outer sections are kEdge wider than their content. A first section of 60 loses 8 on the
    // left, then 4 on each side, and leaves 44.
    if (logicalIndex == 0) cell.setLeft(cell.left() + NodeRowDelegate::kEdge);
    if (logicalIndex == m_look.columns.size() - 1) cell.setRight(cell.right() - NodeRowDelegate::kEdge);
    cell.adjust(kCellPadding, 0, -kCellPadding, 0);

    const bool sorted = m_look.sort && m_look.sort->column == column;
    const QColor color = sorted ? colors.color(QPalette::Highlight) : colors.color(QPalette::PlaceholderText);
    if (column == Col::select) {
        m_icons.icon(QStringLiteral("select_all"), colors.color(QPalette::Text))
            .paint(painter, QRect(cell.center().x() - 10, cell.center().y() - 10, 20, 20));
    } else if (column == Col::countryIcon && m_look.countryLookupRunning) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colors.color(QPalette::Highlight), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock; the
        // minus sign makes the spinner turn clockwise. Phase 3 starts at -1440, which is six
        // o'clock, and the arc leaves a quarter open.
        painter->drawArc(QRectF(cell.center().x() - 6, cell.center().y() - 6, 12, 12), -m_spinnerPhase * 30 * 16,
                         270 * 16);
    } else {
        const auto [icon, iconSize] = m_look.narrow ? narrowIcon(column) : std::pair<QString, int>{};
        const int arrow = sorted ? kArrowWidth : 0;
        const int room = std::max(0, cell.width() - arrow);
        const HeaderTitle fitted = fitHeaderTitle(this->font(), nodeColumnTitle(column, m_look.language), room, sorted);
        painter->setFont(fitted.font);
        const QFontMetrics metrics(fitted.font);
        const QString& shown = fitted.shown;
        const int advance = metrics.horizontalAdvance(shown);
        const int contentWidth = icon.isEmpty() ? std::min(advance, room) : iconSize;
        // Icon or title and arrow are centred as one block: with the centre at 50, a 20 pixel icon
        // and the 14 pixel arrow start at 33, and the arrow follows at 53.
        const int x = isCentred(column) ? cell.center().x() - (contentWidth + arrow) / 2 : cell.left();
        if (icon.isEmpty()) {
            painter->setPen(sorted ? color : colors.color(QPalette::Text));
            // One pixel to spare: a title measured exactly would be cut when drawn.
            painter->drawText(QRect(x, cell.top(), contentWidth + 1, cell.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
        } else {
            m_icons.icon(icon, sorted ? color : colors.color(QPalette::Text))
                .paint(painter, QRect(x, cell.center().y() - iconSize / 2, iconSize, iconSize));
        }
        if (sorted) {
            const QString name = m_look.sort->order > 0 ? QStringLiteral("sort_up") : QStringLiteral("sort_down");
            m_icons.icon(name, color).paint(painter, QRect(x + contentWidth, cell.center().y() - 7, 14, 14));
        }
    }
    painter->restore();
}

} // namespace nodes
