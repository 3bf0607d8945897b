#include "ProgramPlugins.h"

#include "AppPlugins.h"
#include "PluginOrder.h"

#include "AppError.h"
#include "Log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace host {

engine::plugins::PluginRegistrar programPlugins() {
    engine::plugins::PluginRegistrar registrar;
    HostPlugins host;
    host.clipboard = [] {
        if (!QGuiApplication::clipboard()) throw engine::AppError(QStringLiteral("no clipboard"));
    };
    host.screens = [] {
        if (!QGuiApplication::primaryScreen()) throw engine::AppError(QStringLiteral("no screen"));
    };
    host.tray = [] {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            engine::logDebug(QStringLiteral("no system tray: the window minimises on close"));
    };
    // The desktop plugin's registration comes with that plugin; its place stays ninth.
    registerAppPlugins(registrar, std::move(host));
    shell::addAppPlugins(registrar, shell::AppPlugins{});
    return registrar;
}

} // namespace host
