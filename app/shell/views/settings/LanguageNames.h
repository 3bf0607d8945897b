#pragma once

#include "SettingsTypes.h"

#include <QString>

#include <array>

namespace shell {

inline constexpr std::array<settings::Language, 2> kLanguages{settings::Language::zh, settings::Language::en};

// The language's own name for itself, the same in every language.
QString languageDisplayName(settings::Language language);

} // namespace shell
