/*
 * Gives each language its fixed display name, and an empty string for a value outside the enum.
 */
#include "LanguageNames.h"

namespace shell {

QString languageDisplayName(settings::Language language) {
    switch (language) {
    case settings::Language::zh: return QStringLiteral("简体中文(中国)");
    case settings::Language::en: return QStringLiteral("English(United States)");
    }
    return {};
}

} // namespace shell
