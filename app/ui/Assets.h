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

// The flag picture of a country code ("assets/icons/flags/<code>.svg", the flag-icons set);
// empty when there is none. Only two ASCII letters name a flag, in either case.
QString flagAssetPath(const QString& countryCode);
// The same rule over another folder of "<code>.svg" pictures with lower-case names.
QString flagAssetPath(const QString& countryCode, const QString& folder);
// The code's flag in a square of `size`; a null pixmap when the code has no flag.
QPixmap flagPixmap(const QString& countryCode, int size);

} // namespace ui
