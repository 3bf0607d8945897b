#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>

namespace nodes {

// The node views' icons by name and colour, each made once: a table paints the same few icons
// in every row.
class IconCache {
public:
    const QIcon& icon(const QString& name, const QColor& color);

private:
    QHash<QString, QIcon> m_icons;
};

} // namespace nodes
