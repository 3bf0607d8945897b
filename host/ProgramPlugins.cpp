#include "ProgramPlugins.h"

#include "AppPlugins.h"
#include "PluginOrder.h"
#include "YxWindowsPluginCApi.h"

#include "AppError.h"
#include "Log.h"
#include "plugins/DesktopPluginRegistrar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace host {

engine::plugins::PluginRegistrar programPlugins(engine::plugins::DesktopPluginRegistrar& enginePlugins) {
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
    host.yxWindows = [&enginePlugins] { YxWindowsPluginCApiRegisterWithRegistrar(enginePlugins.handle()); };
    registerAppPlugins(registrar, std::move(host));
    shell::addAppPlugins(registrar, shell::AppPlugins{});
    return registrar;
}

} // namespace host
