#pragma once

#include "VersionProbe.h"

#include "channels/MethodChannel.h"
#include "plugins/DesktopPluginRegistrar.h"

#include <memory>

namespace yx_windows {

inline constexpr char kChannelName[] = "yx_windows";

// The desktop plugin's native side: the method channel "yx_windows" with "getPlatformVersion".
class YxWindowsPlugin final : public engine::plugins::Plugin {
public:
    // Opens the channel on the registrar's messenger and gives the plugin to the registrar.
    static void registerPlugin(engine::plugins::DesktopPluginRegistrar& registrar,
                               std::unique_ptr<VersionProbe> probe);

    YxWindowsPlugin(engine::channels::BinaryMessenger& messenger, std::unique_ptr<VersionProbe> probe);

    void onMethodCall(const engine::channels::MethodCall& call, engine::channels::MethodResult& result) const;

private:
    std::unique_ptr<VersionProbe> m_probe;
    // Last, so it stops serving before the probe goes.
    engine::channels::MethodChannel m_channel;
};

} // namespace yx_windows
