/*
 * Breaks a text into lines that fit a box, trying one font size after another from large to small.
 * For each size the breaking helper lays out up to the allowed number of lines and reports the
 * offset it reached; an offset at the end of the text means the size fits. The accepted lines are
 * shaped once with the chosen font, so a painter using that font can draw them without laying them
 * out again.
 */
#include "FittedText.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace nodes {
namespace {

// The lines of text at font, at most `limit` of them; `rest` is where the last one ended.
QStringList breakLines(const QString& text, const QFont& font, int width, int limit, int& rest) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    rest = 0;
    while (lines.size() < limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // Trimming drops the space left at a break, while `rest` counts the untrimmed length, so
        // trimmed spaces are not taken for text left over.
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
        rest = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return lines;
}

// One character replaces one character, so offsets into the text stay valid.
QString singleLine(QString text) {
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

} // namespace

FittedText fitText(const QString& source, const QFont& base, int width, const FitLimits& limits) {
    const QString text = singleLine(source);
    FittedText fitted;
    // Nothing can be laid out, so there are no lines and height() is 0, but font and line height
    // are still set.
    if (text.isEmpty() || width <= 0) {
        fitted.font = base;
        fitted.lineHeight = QFontMetrics(base).height();
        return fitted;
    }
    // A base set in pixels has a pointSizeF() of -1 and so starts at the minimum.
    const qreal top = std::max(base.pointSizeF(), limits.minPointSize);
    for (qreal size = top;; size -= 1) {
        // The last step lands exactly on the minimum: from 12.5 with a minimum of 10, the sizes
        // tried are 12.5, 11.5 and 10, as 10.5 - 1 is below 10.
        const bool smallest = size - 1 < limits.minPointSize;
        QFont font = base;
        font.setPointSizeF(smallest ? limits.minPointSize : size);
        const QFontMetrics metrics(font);
        const int lineHeight = metrics.height();
        int allowed = limits.maxLines;
        // A box 50 high with lines of 15 allows 3; a box lower than one line still gets one.
        if (limits.maxHeight > 0) allowed = std::min(allowed, std::max(1, limits.maxHeight / lineHeight));
        int rest = 0;
        QStringList lines = breakLines(text, font, width, allowed, rest);
        const bool fits = rest >= text.size();
        if (fits || smallest) {
            if (!fits && !lines.isEmpty()) {
                // What did not fit goes on the last line, cut with an ellipsis.
                const QString last = (lines.back() + QLatin1Char(' ') + text.mid(rest)).trimmed();
                lines.back() = metrics.elidedText(last, Qt::ElideRight, width);
            }
            fitted.font = font;
            fitted.lines = std::move(lines);
            fitted.lineHeight = lineHeight;
            fitted.shaped.reserve(fitted.lines.size());
            for (const QString& line : fitted.lines) {
                QStaticText shaped(line);
                // Never read as markup: the lines are outside texts.
                shaped.setTextFormat(Qt::PlainText);
                shaped.setPerformanceHint(QStaticText::AggressiveCaching);
                shaped.prepare(QTransform(), font);
                fitted.shaped.push_back(std::move(shaped));
            }
            return fitted;
        }
    }
}

} // namespace nodes
