#pragma once

#include "SettingsTypes.h"

#include <QFont>
#include <QPalette>
#include <QString>

namespace shell {

// The light and the dark look of the views: a palette, and the style sheet in its colours.
QPalette themePalette(bool dark);
QString themeStyleSheet(const QPalette& palette);
// Chinese texts use the system's Noto Sans CJK; nothing is fetched.
QFont themeFont(Language language, const QFont& base);
// Whether the desktop asks for a dark look (the portal's colour scheme); light when it cannot say.
bool systemPrefersDark();
bool isDark(ThemeMode mode);

} // namespace shell
