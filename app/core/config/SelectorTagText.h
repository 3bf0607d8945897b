#pragma once

#include "SettingsTypes.h"

#include "x/router.pb.h"

#include <QString>

#include <optional>

namespace core {

// A selector's tag as the user reads it: the built-in proxy selector in the given language,
// any other tag (and "代理" without a language) unchanged.
QString selectorTagDisplayText(const x::SelectorConfig& selector, std::optional<settings::Language> language = {});

} // namespace core
