/*
 * Draws single-line texts from layouts kept between paints. draw sends what it cannot reproduce to
 * drawText; otherwise use first checks that the cache fits the painter, then laid finds or builds
 * the layout, and draw places it. That order matters, because a layout is only right for the font,
 * resolution and direction it was built with.
 */
#include "PreparedTexts.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace logs {
namespace {

// What drawText lays out on more than one line or with tab stops.
bool isOneLine(const QString& text) {
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
               c.unicode() == 0x9c;
    });
}

} // namespace

struct PreparedTexts::Laid {
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;  // unrounded, as drawText centres by it
    qreal advance = 0;
    qreal width = 0;
};

PreparedTexts::PreparedTexts() = default;
PreparedTexts::~PreparedTexts() = default;

void PreparedTexts::use(const QPainter& painter) {
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    // The text alone is the key, so a change in one of these three has to empty the whole cache.
    if (painter.font() == m_font && dpi == m_dpi && painter.layoutDirection() == m_direction) return;
    m_font = painter.font();
    m_dpi = dpi;
    m_direction = painter.layoutDirection();
    m_texts.clear();
}

// The reference points into the cache and holds only until the next call of laid or use, either of
// which may clear it.
const PreparedTexts::Laid& PreparedTexts::laid(const QString& text) {
    if (const auto found = m_texts.constFind(text); found != m_texts.cend()) return **found;
    if (m_texts.size() >= kKept) m_texts.clear();
    auto laid = std::make_shared<Laid>();
    laid->layout = std::make_unique<QTextLayout>(text, m_font);
    laid->layout->setCacheEnabled(true);  // else drawing drops the glyphs
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(m_direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    laid->layout->setTextOption(option);
    laid->layout->beginLayout();
    // One line is enough: draw has kept out texts with line breaks, and ManualWrap breaks nowhere
    // else.
    QTextLine line = laid->layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    laid->layout->endLayout();
    laid->height = line.ascent() + line.descent();
    laid->advance = line.horizontalAdvance();
    laid->width = line.naturalTextWidth();
    return **m_texts.insert(text, std::move(laid));
}

void PreparedTexts::draw(QPainter& painter, const QRect& rect, int flags, const QString& text) {
    if (text.isEmpty()) return;
    if (!isOneLine(text) || (flags & (Qt::AlignRight | Qt::AlignBottom | Qt::AlignJustify))) {
        painter.drawText(rect, flags, text);
        return;
    }
    use(painter);
    const Laid& line = laid(text);
    const qreal top = flags & Qt::AlignVCenter ? (rect.height() - line.height) / 2 : 0;
    // A text wider than its rectangle starts left of it: 50 in 40 gives -5, and the clip below
    // cuts both ends.
    const qreal left = flags & Qt::AlignHCenter ? (rect.width() - line.advance) / 2 : 0;
    const QPointF at(rect.x() + left, rect.y() + top);
    // drawText clips a text that does not fit its rectangle.
    const bool clip = !QRectF(rect).contains(QRectF(at, QSizeF(line.width, line.height)));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    line.layout->draw(&painter, at);
    if (clip) painter.restore();
}

} // namespace logs
