#pragma once

#include <cstdint>
#include <optional>

namespace host {

// The window attribute that turns a title bar dark (DWMWA_USE_IMMERSIVE_DARK_MODE).
inline constexpr std::uint32_t kImmersiveDarkModeAttribute = 20;

// The title bar from the user's "AppsUseLightTheme" value: 0 is dark, any other value light,
// and a value that could not be read leaves the title bar as it is (nothing).
class ThemeDecision {
public:
    static std::optional<bool> darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme);
};

} // namespace host
