#include "AppPlugins.h"

#include "plugins/PluginRegistrar.h"

namespace shell {

QStringList appPluginOrder() {
    return {QStringLiteral("device_info"),     QStringLiteral("file_picker"),  QStringLiteral("local_notifications"),
            QStringLiteral("secure_store"),    QStringLiteral("package_info"), QStringLiteral("app_directories"),
            QStringLiteral("preferences"),     QStringLiteral("yx_windows"),   QStringLiteral("url_launcher")};
}

void addAppPlugins(engine::plugins::PluginRegistrar& registrar, AppPlugins plugins) {
    const QStringList names = appPluginOrder();
    std::function<void()>* installs[] = {&plugins.deviceInfo,     &plugins.filePicker,    &plugins.localNotifications,
                                         &plugins.secureStore,    &plugins.packageInfo,   &plugins.appDirectories,
                                         &plugins.preferences,    &plugins.yxWindows,     &plugins.urlLauncher};
    for (qsizetype i = 0; i < names.size(); ++i) registrar.add(names[i], std::move(*installs[i]));
}

} // namespace shell
