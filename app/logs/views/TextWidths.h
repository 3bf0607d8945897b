#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

#include <utility>

namespace logs {

// The widths of the texts that rows repeat (badges, applications, the time's pattern) in one
// font, kept because measuring is most of what laying out a row costs: every measure shapes the
// text again, and for a colour emoji such as a chain's landing mark Qt decodes its picture again.
class TextWidths {
public:
    // Past this many texts the oldest ones are not told apart: the cache starts again.
    static constexpr qsizetype kKept = 4096;
    // Outside texts can be very long; only a start that fits a row is measured.
    static constexpr qsizetype kMeasuredText = 256;

    TextWidths() : m_metrics(m_font) {}

    // Starts again when the font is not the one the widths were measured in.
    void use(const QFont& font);
    const QFontMetrics& metrics() const { return m_metrics; }
    // QFontMetrics::horizontalAdvance of the text.
    int advance(const QString& text);
    // The text as it is when it fits the width, else its start cut with an ellipsis.
    QString fitted(const QString& text, int width);

private:
    QFont m_font;
    QFontMetrics m_metrics;
    QHash<QString, int> m_advances;
    QHash<std::pair<QString, int>, QString> m_elided;
};

} // namespace logs
