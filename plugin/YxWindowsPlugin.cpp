#include "YxWindowsPlugin.h"

#include "PlatformVersionText.h"

#include "AppError.h"

namespace yx_windows {

void YxWindowsPlugin::registerPlugin(engine::plugins::DesktopPluginRegistrar& registrar,
                                     std::unique_ptr<VersionProbe> probe) {
    registrar.addPlugin(std::make_unique<YxWindowsPlugin>(registrar.messenger(), std::move(probe)));
}

YxWindowsPlugin::YxWindowsPlugin(engine::channels::BinaryMessenger& messenger, std::unique_ptr<VersionProbe> probe)
    : m_probe(std::move(probe)), m_channel(messenger, QString::fromLatin1(kChannelName)) {
    m_channel.setMethodCallHandler(
        [this](const engine::channels::MethodCall& call, engine::channels::MethodResult& result) {
            onMethodCall(call, result);
        });
}

void YxWindowsPlugin::onMethodCall(const engine::channels::MethodCall& call,
                                   engine::channels::MethodResult& result) const {
    if (call.method != QLatin1String("getPlatformVersion")) {
        result.notImplemented();
        return;
    }
    QString text;
    try {
        text = PlatformVersionText::of(*m_probe);
    } catch (const engine::AppError& error) {
        // The caller learns why, instead of taking a missing answer for a missing method.
        result.error(QStringLiteral("platformVersion"), error.text());
        return;
    }
    result.success(text);
}

} // namespace yx_windows
