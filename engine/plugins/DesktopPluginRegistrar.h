#pragma once

#include "plugins/PluginRegistrarHandle.h"

#include <memory>
#include <vector>

namespace engine::channels {
class BinaryMessenger;
}

namespace engine::plugins {

// A plugin object that the engine keeps alive until it ends.
class Plugin {
public:
    virtual ~Plugin() = default;
};

// What a plugin registers with: the engine's messenger and the keeping of its plugin object.
// Only virtual calls cross into a plugin library, so a library's own copy of engine code never
// acts on the engine's objects.
class DesktopPluginRegistrar {
public:
    virtual ~DesktopPluginRegistrar() = default;

    virtual channels::BinaryMessenger& messenger() = 0;
    virtual void addPlugin(std::unique_ptr<Plugin> plugin) = 0;

    OmbrixPluginRegistrarRef handle();
    static DesktopPluginRegistrar& fromHandle(OmbrixPluginRegistrarRef handle);
};

// The engine's plugins: they live as long as this object and go in reverse order of adding.
class EnginePlugins final : public DesktopPluginRegistrar {
public:
    explicit EnginePlugins(channels::BinaryMessenger& messenger);
    ~EnginePlugins() override;
    EnginePlugins(const EnginePlugins&) = delete;
    EnginePlugins& operator=(const EnginePlugins&) = delete;

    channels::BinaryMessenger& messenger() override;
    void addPlugin(std::unique_ptr<Plugin> plugin) override;

    std::size_t size() const { return m_plugins.size(); }

private:
    channels::BinaryMessenger& m_messenger;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

} // namespace engine::plugins
