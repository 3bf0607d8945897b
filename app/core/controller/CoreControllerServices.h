#pragma once

#include <QString>

namespace db {
class AppDatabase;
}

namespace platform {
class SystemProxy;
}

namespace settings {
class SettingsStore;
} // namespace settings

namespace core {

class CoreLibraryLoader;
class CoreTunnel;
class DnsBlocking;
class HandlerErrors;
class MessageHost;
class RunConfigBuilder;
class SubscriptionUpdates;

// What the core controller works with; the application's services own all of it.
struct CoreControllerServices {
    CoreTunnel& tunnel;
    const CoreLibraryLoader& library;  // generates the certificate of each start
    RunConfigBuilder& configBuilder;
    settings::SettingsStore& settings;
    db::AppDatabase& database;
    platform::SystemProxy& systemProxy;
    DnsBlocking& dns;
    MessageHost& messages;
    SubscriptionUpdates& subscriptions;
    HandlerErrors& handlerErrors;
    QString tunnelLogsDirectory;  // the core's standard error goes to latest.txt here
};

} // namespace core
