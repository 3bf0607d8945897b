/*
 * Keeps made icons under a key of name and colour with its alpha, so asking again is a lookup.
 */
#include "IconCache.h"

#include "NodeViewIcons.h"

namespace nodes {

const QIcon& IconCache::icon(const QString& name, const QColor& color) {
    const QString key = name + QLatin1Char('/') + color.name(QColor::HexArgb);
    const auto found = m_icons.constFind(key);
    if (found != m_icons.cend()) return *found;
    // Use the reference before the next call: an insert may move the entries.
    return *m_icons.insert(key, nodeViewIcon(name, color));
}

} // namespace nodes
