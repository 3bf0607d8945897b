#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>

class QPainter;
class QRect;
class QTextLayout;

namespace logs {

// The texts that rows repeat (badges, applications, times), laid out once and drawn as
// QPainter::drawText draws them. Laying a text out is what drawing it costs: with a colour emoji
// such as a chain's landing mark Qt decodes the glyph's picture each time, and at the log's rate
// every frame shows rows it has not shown before, with the same few names on them.
class PreparedTexts {
public:
    // Past this many texts the cache starts again.
    static constexpr qsizetype kKept = 2048;

    PreparedTexts();
    ~PreparedTexts();
    PreparedTexts(const PreparedTexts&) = delete;
    PreparedTexts& operator=(const PreparedTexts&) = delete;

    // painter.drawText(rect, flags, text) for one line aligned left or centred, in the painter's
    // font; other texts (line breaks, tabs) are handed to drawText itself.
    void draw(QPainter& painter, const QRect& rect, int flags, const QString& text);

private:
    struct Laid;
    const Laid& laid(const QString& text);
    void use(const QPainter& painter);

    QFont m_font;
    int m_dpi = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    QHash<QString, std::shared_ptr<const Laid>> m_texts;
};

} // namespace logs
