#pragma once

#include "plugins/PluginRegistrar.h"

namespace engine::plugins {
class DesktopPluginRegistrar;
}

namespace host {

// The program's plugin registrations as it runs them at start: its own twelve, then the
// application's in their order. On this platform the services behind most of them are made by
// the client's services and the window; the registrations check what must be there. Plugin
// libraries register with the engine's plugins, which must outlive the registrations' run.
engine::plugins::PluginRegistrar programPlugins(engine::plugins::DesktopPluginRegistrar& enginePlugins);

} // namespace host
