#pragma once

#include <QStringList>

#include <functional>

namespace engine::plugins {
class PluginRegistrar;
}

namespace shell {

// How each platform-side plugin of the application installs itself. One without an
// installation (nothing on this platform) is listed but does nothing.
struct AppPlugins {
    std::function<void()> deviceInfo;
    std::function<void()> filePicker;
    std::function<void()> localNotifications;
    std::function<void()> secureStore;
    std::function<void()> packageInfo;
    std::function<void()> appDirectories;
    std::function<void()> preferences;
    // Makes the tunnel implementation of this platform the process's one.
    std::function<void()> yxWindows;
    std::function<void()> urlLauncher;
};

// The registration names in their fixed order; the maker's package "yx_windows" is eighth.
QStringList appPluginOrder();

// Adds the application's plugins to the registrar in that order.
void addAppPlugins(engine::plugins::PluginRegistrar& registrar, AppPlugins plugins);

} // namespace shell
