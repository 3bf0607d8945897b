#include "SelectorTagText.h"

#include "BuiltInNames.h"

namespace core {

QString selectorTagDisplayText(const x::SelectorConfig& selector, std::optional<settings::Language> language) {
    if (language && selector.tag() == names::kProxySelector)
        return *language == settings::Language::zh ? QStringLiteral("代理") : QStringLiteral("Proxy");
    return QString::fromStdString(selector.tag());
}

} // namespace core
