#include "EntryChipDelegate.h"

#include "EntryChipModel.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace routing {
namespace {

constexpr int kPadX = 8;
constexpr int kPadY = 4;
constexpr int kSpacing = 3;  // each side, so chips stand 6 apart
constexpr qreal kRadius = 5;
// A very long entry stays readable without making one chip wider than any window.
constexpr int kMaxTextWidth = 420;

} // namespace

EntryChipDelegate::EntryChipDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void EntryChipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto chip = index.data(EntryChipModel::ChipRole).value<EntryChip>();
    const QRectF box = QRectF(option.rect).adjusted(kSpacing, kSpacing, -kSpacing, -kSpacing);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    painter->fillPath(path, chip.background);
    painter->setPen(chip.textColor.value_or(option.palette.color(QPalette::Text)));
    painter->setFont(option.font);
    const QRectF textBox = box.adjusted(kPadX, 0, -kPadX, 0);
    // drawText with a plain string never reads markup.
    const QString shown = option.fontMetrics.elidedText(chip.text, Qt::ElideMiddle, int(textBox.width()));
    painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    painter->restore();
}

QSize EntryChipDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    // Rounded up with a pixel to spare: a width measured in whole pixels elides a text that fits.
    const int measured = static_cast<int>(std::ceil(QFontMetricsF(option.font).horizontalAdvance(text))) + 1;
    const int textWidth = std::min(measured, kMaxTextWidth);
    return {textWidth + 2 * (kPadX + kSpacing), option.fontMetrics.height() + 2 * (kPadY + kSpacing)};
}

} // namespace routing
