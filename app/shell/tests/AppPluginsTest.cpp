#include "AppPlugins.h"

#include "AppError.h"
#include "plugins/PluginRegistrar.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace shell;

namespace {

TEST(AppPlugins, RegisterInTheirOrderAndAFailureStopsOnlyItself) {
    QStringList ran;
    AppPlugins plugins;
    plugins.deviceInfo = [&] { ran << "device_info"; };
    plugins.secureStore = [&] { throw engine::AppError(QStringLiteral("no secret service")); };
    plugins.preferences = [&] { ran << "preferences"; };
    plugins.yxWindows = [&] { ran << "yx_windows"; };
    plugins.urlLauncher = [&] { ran << "url_launcher"; };

    engine::plugins::PluginRegistrar registrar;
    addAppPlugins(registrar, std::move(plugins));
    EXPECT_EQ(registrar.names(), (QStringList{"device_info", "file_picker", "local_notifications", "secure_store",
                                              "package_info", "app_directories", "preferences", "yx_windows",
                                              "url_launcher"}));
    EXPECT_EQ(registrar.names().indexOf("yx_windows"), 7);

    std::ostringstream console;
    EXPECT_EQ(registrar.registerAll(console), QStringList{"secure_store"});
    EXPECT_EQ(console.str(), "secure_store: no secret service\n");
    EXPECT_EQ(ran, (QStringList{"device_info", "preferences", "yx_windows", "url_launcher"}));
}

} // namespace
