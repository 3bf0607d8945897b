#pragma once

#include "ProxySelectorEditing.h"

#include <functional>
#include <optional>

namespace settings {
class SnackBarQueue;
} // namespace settings

namespace shell {

class ConnectionHolder;
class CustomRouteModeSource;
class NodeSelectionEvents;

// What the home page's views work with; the root hands it down.
struct HomeServices {
    ConnectionHolder& connection;
    NodeSelectionEvents& nodeSelection;
    CustomRouteModeSource& customRouteModes;
    bool runningAsAdministrator = false;
    // The title bar's close button; the window decides whether that hides or minimises.
    std::function<void()> hideWindow;
    // The short messages; the root shows them while it exists. None: no messages are shown.
    settings::SnackBarQueue* snackBars = nullptr;
    // None: the node selection card shows no editor in the automatic mode.
    std::optional<ProxySelectorEditing> proxySelector{};
};

} // namespace shell
