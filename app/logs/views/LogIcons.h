#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace logs {

// The log's own icons (views/icons/<name>.svg), drawn in one colour.
QIcon logIcon(const QString& name, const QColor& color, int size = 24);
QPixmap logPixmap(const QString& name, const QColor& color, int size);

} // namespace logs
