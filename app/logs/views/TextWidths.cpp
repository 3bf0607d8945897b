/*
 * Measures and cuts repeated texts in one font and remembers the results. advance keeps a width
 * per text, fitted a cut text per start and width; use drops both when the font changes.
 */
#include "TextWidths.h"

#include <algorithm>

namespace logs {

void TextWidths::use(const QFont& font) {
    if (font == m_font) return;
    m_font = font;
    m_metrics = QFontMetrics(m_font);
    m_advances.clear();
    m_elided.clear();
}

int TextWidths::advance(const QString& text) {
    if (const auto found = m_advances.constFind(text); found != m_advances.cend()) return *found;
    if (m_advances.size() >= kKept) m_advances.clear();
    const int width = m_metrics.horizontalAdvance(text);
    m_advances.insert(text, width);
    return width;
}

QString TextWidths::fitted(const QString& text, int width) {
    const QString start = text.left(kMeasuredText);
    if (start.size() == text.size() && advance(start) <= width) return text;
    // Negative widths count as 0, so they share one entry. The key holds the start only, so long
    // texts with the same first 256 characters share theirs.
    const std::pair<QString, int> key{start, std::max(width, 0)};
    if (const auto found = m_elided.constFind(key); found != m_elided.cend()) return *found;
    if (m_elided.size() >= kKept) m_elided.clear();
    QString elided = m_metrics.elidedText(start, Qt::ElideRight, key.second);
    m_elided.insert(key, elided);
    return elided;
}

} // namespace logs
