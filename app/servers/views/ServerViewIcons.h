#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

namespace servers {

// The server views' own icons (views/icons/<name>.svg), drawn in one colour.
QIcon serverViewIcon(const QString& name, const QColor& color, int size = 24);
QPixmap serverViewPixmap(const QString& name, const QColor& color, int size);

// A server's flag at size x size: the country's flag picture, else (no country, or one without
// a flag) the server icon in iconColor.
QPixmap serverFlagPixmap(const std::optional<QString>& countryCode, const QColor& iconColor, int size = 24);

} // namespace servers
