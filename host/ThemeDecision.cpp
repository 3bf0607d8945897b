#include "ThemeDecision.h"

namespace host {

std::optional<bool> ThemeDecision::darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme) return std::nullopt;
    return *appsUseLightTheme == 0;
}

} // namespace host
