#pragma once

#include <functional>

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
};

} // namespace shell
