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
// Chinese texts use the system's Noto Sans CJK; nothing is fetched.
QFont themeFont(settings::Language language, const QFont& base);
// Whether the desktop asks for a dark look (the portal's colour scheme); light when it cannot say.
bool systemPrefersDark();
bool isDark(settings::ThemeMode mode);
// Reads a change of the portal's settings: whether the colour scheme now prefers dark, or none
// when the change is about another setting.
std::optional<bool> colorSchemeChange(const QString& settingNamespace, const QString& key, const QVariant& value);

} // namespace ui
