/*
 * Translates three built-in names by exact, case-sensitive match, so "Free" comes back unchanged;
 * each language other than zh gets the English label.
 */
#include "SelectorNames.h"

namespace nodes {

QString selectorDisplayName(const QString& name, settings::Language language) {
    const bool chinese = language == settings::Language::zh;
    if (name == QLatin1String("default")) return chinese ? QStringLiteral("默认") : QStringLiteral("Default");
    if (name == QLatin1String("free")) return chinese ? QStringLiteral("免费") : QStringLiteral("Free");
    if (name == QLatin1String("all")) return chinese ? QStringLiteral("全部") : QStringLiteral("All");
    return name;
}

} // namespace nodes
