#pragma once

#include "plugins/PluginRegistrar.h"

namespace host {

// The program's plugin registrations as it runs them at start: its own twelve, then the
// application's in their order. On this platform the services behind most of them are made by
// the client's services and the window; the registrations check what must be there.
engine::plugins::PluginRegistrar programPlugins();

} // namespace host
