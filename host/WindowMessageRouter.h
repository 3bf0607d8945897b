#pragma once

#include <cstdint>
#include <optional>

namespace host {

// The Windows message numbers the main window acts on.
namespace window_message {
inline constexpr std::uint32_t destroy = 0x0002;
inline constexpr std::uint32_t size = 0x0005;
inline constexpr std::uint32_t activate = 0x0006;
inline constexpr std::uint32_t queryEndSession = 0x0011;
inline constexpr std::uint32_t endSession = 0x0016;
inline constexpr std::uint32_t fontChange = 0x001D;
inline constexpr std::uint32_t ncCreate = 0x0081;
inline constexpr std::uint32_t dpiChanged = 0x02E0;
inline constexpr std::uint32_t dwmColorizationColorChanged = 0x0320;
} // namespace window_message

// What the window does for a message, before it answers.
enum class HostEvent {
    none,
    // Keep the window object from the creation data, turn on non-client DPI scaling.
    windowCreating,
    // Forget the window handle, close, post the quit message when asked to.
    windowDestroyed,
    resizeContent,
    focusContent,
    // Take the rectangle the system suggests for the new DPI.
    moveToSuggestedRect,
    applyTheme,
    reloadFonts,
    // The session really ends: tell the application.
    notifyShutdown,
};

struct RoutedMessage {
    HostEvent event = HostEvent::none;
    // The window procedure's answer; nothing means the system's default procedure answers.
    std::optional<std::intptr_t> answer;
    // lParam where the event reads data from it: the creation data, the suggested rectangle.
    std::intptr_t data = 0;
    bool operator==(const RoutedMessage&) const = default;
};

// The main window's message table as data: the Win32 layer feeds each message through it and
// then carries out the event. The view's own message handler is asked before the router.
class WindowMessageRouter {
public:
    static RoutedMessage route(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
};

} // namespace host
