#include "plugins/DesktopPluginRegistrar.h"

#include "AppError.h"

namespace engine::plugins {

// The handle is the registrar's own address behind a type that C code cannot look into.
OmbrixPluginRegistrarRef DesktopPluginRegistrar::handle() {
    return reinterpret_cast<OmbrixPluginRegistrarRef>(this);
}

DesktopPluginRegistrar& DesktopPluginRegistrar::fromHandle(OmbrixPluginRegistrarRef handle) {
    if (!handle) throw AppError(QStringLiteral("no plugin registrar"));
    return *reinterpret_cast<DesktopPluginRegistrar*>(handle);
}

EnginePlugins::EnginePlugins(channels::BinaryMessenger& messenger) : m_messenger(messenger) {}

EnginePlugins::~EnginePlugins() {
    while (!m_plugins.empty()) m_plugins.pop_back();
}

channels::BinaryMessenger& EnginePlugins::messenger() { return m_messenger; }

void EnginePlugins::addPlugin(std::unique_ptr<Plugin> plugin) {
    if (plugin) m_plugins.push_back(std::move(plugin));
}

} // namespace engine::plugins
