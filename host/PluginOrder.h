#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace engine::plugins {
class PluginRegistrar;
}

namespace host {

// One plugin the desktop program registers: its place, the name its registrar goes by, and
// what it is.
struct PluginRow {
    int order = 0;
    QString registrarName;
    QString plugin;
    bool operator==(const PluginRow&) const = default;
};

// How each of the program's plugins registers itself on this platform. One left empty has
// nothing to set up here; it keeps its place in the order.
struct HostPlugins {
    std::function<void()> deepLinks;
    std::function<void()> windowFrame;
    std::function<void()> pushMessagingCore;
    std::function<void()> secureStore;
    std::function<void()> clipboard;
    std::function<void()> screens;
    std::function<void()> sqlite;
    std::function<void()> systemProxy;
    // The desktop plugin's own registration function.
    std::function<void()> yxWindows;
    std::function<void()> tray;
    std::function<void()> urlLauncher;
    std::function<void()> windowManagement;
};

// The twelve plugins in the order the program registers them; the desktop plugin is ninth.
class PluginOrder {
public:
    static QList<PluginRow> rows();
};

// Adds the program's plugins to the registrar, each under its registrar name, in that order.
void registerAppPlugins(engine::plugins::PluginRegistrar& registrar, HostPlugins plugins);

} // namespace host
