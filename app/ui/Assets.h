#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ui {

// An icon of the asset folder ("assets/icons/<name>.svg"), drawn in the given colour. Icons are
// drawn in black in their files; the logo and tray icons keep their own colours.
QIcon assetIcon(const QString& name, const QColor& color, int size = 24);
QPixmap assetPixmap(const QString& name, int size);
QString assetPath(const QString& name);
// Any SVG resource drawn in the given colour, as the asset icons are: its black becomes color.
// A file that cannot be read draws nothing.
QPixmap tintedSvgPixmap(const QString& resourcePath, const QColor& color, int size);

} // namespace ui
