#include "WindowMessageRouter.h"

namespace host {

RoutedMessage WindowMessageRouter::route(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    namespace wm = window_message;
    switch (message) {
    case wm::ncCreate: return {HostEvent::windowCreating, std::nullopt, lParam};
    case wm::queryEndSession: return {HostEvent::none, 1, 0};
    // wParam 0: the end of the session was called off, so nothing is sent.
    case wm::endSession: return {wParam != 0 ? HostEvent::notifyShutdown : HostEvent::none, 0, 0};
    case wm::destroy: return {HostEvent::windowDestroyed, 0, 0};
    case wm::size: return {HostEvent::resizeContent, 0, 0};
    case wm::activate: return {HostEvent::focusContent, 0, 0};
    case wm::dpiChanged: return {HostEvent::moveToSuggestedRect, 0, lParam};
    case wm::dwmColorizationColorChanged: return {HostEvent::applyTheme, 0, 0};
    // The fonts are reloaded, then the message goes on to the default procedure.
    case wm::fontChange: return {HostEvent::reloadFonts, std::nullopt, 0};
    default: return {};
    }
}

} // namespace host
