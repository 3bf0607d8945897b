#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace shell {

// The settings pages' own icons (icons/<name>.svg), drawn in one colour.
QIcon settingsIcon(const QString& name, const QColor& color, int size = 24);
QPixmap settingsPixmap(const QString& name, const QColor& color, int size);
// Makes the licence texts and icons of this folder readable under ":/".
void ensureSettingsAssets();

} // namespace shell
