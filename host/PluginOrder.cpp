#include "PluginOrder.h"

#include "plugins/PluginRegistrar.h"

#include <array>

namespace host {

QList<PluginRow> PluginOrder::rows() {
    return {
        {1, QStringLiteral("DeepLinksPlugin"), QStringLiteral("deep links and the hand-over to a running instance")},
        {2, QStringLiteral("WindowFramePlugin"), QStringLiteral("window frame")},
        {3, QStringLiteral("PushMessagingCorePlugin"), QStringLiteral("core of the push-messaging service")},
        {4, QStringLiteral("SecureStorePlugin"), QStringLiteral("secure store")},
        {5, QStringLiteral("ClipboardPlugin"), QStringLiteral("clipboard with text and images")},
        {6, QStringLiteral("ScreenInfoPlugin"), QStringLiteral("screen information")},
        {7, QStringLiteral("SqlitePlugin"), QStringLiteral("the SQLite library")},
        {8, QStringLiteral("SystemProxyPlugin"), QStringLiteral("system-proxy settings")},
        {9, QStringLiteral("YxWindowsPluginCApi"), QStringLiteral("the desktop plugin")},
        {10, QStringLiteral("TrayPlugin"), QStringLiteral("tray icon and menu")},
        {11, QStringLiteral("UrlLauncherPlugin"), QStringLiteral("URL launcher")},
        {12, QStringLiteral("WindowManagerPlugin"), QStringLiteral("window management")},
    };
}

void registerAppPlugins(engine::plugins::PluginRegistrar& registrar, HostPlugins plugins) {
    // Field order is row order.
    std::array<std::function<void()>*, 12> registrations = {
        &plugins.deepLinks, &plugins.windowFrame, &plugins.pushMessagingCore, &plugins.secureStore,
        &plugins.clipboard, &plugins.screens,     &plugins.sqlite,            &plugins.systemProxy,
        &plugins.yxWindows, &plugins.tray,        &plugins.urlLauncher,       &plugins.windowManagement,
    };
    const QList<PluginRow> rows = PluginOrder::rows();
    for (qsizetype i = 0; i < rows.size(); ++i) registrar.add(rows[i].registrarName, std::move(*registrations[i]));
}

} // namespace host
