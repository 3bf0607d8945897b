#pragma once

#include "SettingsTypes.h"

#include <QString>

namespace nodes {

// The label of a node group, subscription or selector name: the built-in names "default",
// "free" and "all" in the language, any other name as it stands.
QString selectorDisplayName(const QString& name, settings::Language language);

} // namespace nodes
