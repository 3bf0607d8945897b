#pragma once

#include "SettingsTypes.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <QVariant>

#include <optional>

namespace ui {

// The light and the dark look of the views: a palette, and the style sheet in its colours.
QPalette themePalette(bool dark);
QString themeStyleSheet(const QPalette& palette);
// The primary colour of the other theme, for actions drawn on a bar in the text colour (the
// snack bar's).
QColor inversePrimary(const QPalette& palette);
// The contrast of two colours as the web's accessibility guidelines measure it, from 1 to 21;
// the theme keeps texts at 4.5 or more against their background and icons at 3 or more.
double contrastRatio(const QColor& first, const QColor& second);
// Chinese texts use the system's Noto Sans CJK; nothing is fetched.
QFont themeFont(settings::Language language, const QFont& base);
// Whether the desktop asks for a dark look (the portal's colour scheme); light when it cannot say.
bool systemPrefersDark();
bool isDark(settings::ThemeMode mode);
// Reads a change of the portal's settings: whether the colour scheme now prefers dark, or none
// when the change is about another setting.
std::optional<bool> colorSchemeChange(const QString& settingNamespace, const QString& key, const QVariant& value);

} // namespace ui
