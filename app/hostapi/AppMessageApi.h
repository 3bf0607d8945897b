#pragma once

#include <QCoroTask>
#include <QString>

namespace engine::channels {
class BinaryMessenger;
}

namespace platform {
class SystemProxy;
}

namespace settings {
class SettingsStore;
} // namespace settings

namespace hostapi {


// What the shutdown notice changes in the core controller.
class ShutdownState {
public:
    virtual ~ShutdownState() = default;
    virtual void setShuttingDown() = 0;
    virtual bool systemProxySet() const = 0;
    virtual void clearSystemProxySet() = 0;
};

// The end of the login session: mark the core as shutting down, remove the system proxy the
// application set, and write the settings to disk before the process may be ended.
QCoro::Task<> onNotifyShutdown(ShutdownState& core, platform::SystemProxy& systemProxy, settings::SettingsStore* settings);

// Serves AppMessageApi.notifyShutdown for the rest of the process: replies [] after
// onNotifyShutdown, [code, message, details] for a ChannelError, ["error", text, null] otherwise.
void bindAppMessageApi(engine::channels::BinaryMessenger& messenger, ShutdownState& core,
                       platform::SystemProxy& systemProxy, settings::SettingsStore* settings, const QString& suffix = {});

QString notifyShutdownChannelName(const QString& suffix = {});

} // namespace hostapi
