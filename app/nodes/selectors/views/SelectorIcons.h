#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace nodes {

// A node view icon, this folder's own ("warning", "filter", "filter_outline") among them.
QIcon selectorIcon(const QString& name, const QColor& color);

} // namespace nodes
