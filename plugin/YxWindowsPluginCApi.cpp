#include "YxWindowsPluginCApi.h"

#include "SystemVersionProbe.h"
#include "YxWindowsPlugin.h"

void YxWindowsPluginCApiRegisterWithRegistrar(OmbrixPluginRegistrarRef registrar) {
    yx_windows::YxWindowsPlugin::registerPlugin(engine::plugins::DesktopPluginRegistrar::fromHandle(registrar),
                                                yx_windows::systemVersionProbe());
}
