#pragma once

#include "CoreController.h"
#include "DesktopHostStub.h"
#include "DevcoreControls.h"
#include "FakeRunConfigBuilder.h"
#include "RecordingSinks.h"
#include "TestPrinters.h"

#include "CoreTunnel.h"
#include "DefaultDnsBlock.h"
#include "SystemProxyHostApi.h"
#include "SystemProxyPlugin.h"
#include "WindowsHostApi.h"
#include "channels/InProcessMessenger.h"
#include "fakes/FakeAdminRights.h"
#include "fakes/FakeNetworkInterfaces.h"
#include "fakes/RecordingDnsGuard.h"
#include "fakes/RecordingSystemProxy.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace db {
class AppDatabase;
}

namespace settings {
class SettingsStore;
} // namespace settings

namespace core {
class NativeCoreLibraryLoader;
}

namespace core::testing {


// A core controller over the development core (real tunnel worker, real loopback TLS), a real
// settings file and database in a fresh folder, and a configuration builder fake. The system
// proxy and the DNS block go through the shell's channel clients to recording fakes at the
// desktop's end; "xtun" has the index 7. Messages are recorded.
class ControllerFixture : public ::testing::Test {
protected:
    ControllerFixture();
    ~ControllerFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Connects in that inbound mode and waits until the controller follows the core.
    void connect(settings::InboundMode mode);
    // Runs the UI loop until the tunnel shows status; false on time-out.
    bool waitForStatus(YxStatus status);
    // Runs a task to its end; answers its error text, or a null text on success.
    QString failureOf(QCoro::Task<> task);
    // Runs SQL on the database worker and waits; a changed table is announced as the table
    // writers announce their writes.
    void execSql(const QString& sql, const QString& changedTable = {});
    // Lets queued events and the replies already on their way arrive.
    void settle();

    QTemporaryDir m_dir;
    DevcoreControls m_devcore;
    std::shared_ptr<NativeCoreLibraryLoader> m_loader;
    std::unique_ptr<settings::SettingsStore> m_settings;
    std::unique_ptr<db::AppDatabase> m_database;
    std::unique_ptr<CoreTunnel> m_tunnel;
    std::unique_ptr<FakeRunConfigBuilder> m_builder;
    engine::channels::InProcessMessenger m_messenger;
    platform::fakes::RecordingSystemProxy m_systemProxy;  // the desktop's proxy setting
    platform::SystemProxyPlugin m_systemProxyPlugin{m_messenger, m_systemProxy};
    hostapi::SystemProxyHostApi m_systemProxyClient{m_messenger};
    platform::fakes::RecordingDnsGuard m_dnsGuard;  // the desktop program's guard
    platform::fakes::FakeAdminRights m_adminRights;
    DesktopHostStub m_host{m_messenger, m_dnsGuard, m_adminRights};
    hostapi::WindowsHostApi m_hostApi{m_messenger};
    platform::fakes::FakeNetworkInterfaces m_interfaces;
    hostapi::DefaultDnsBlock m_dnsBlock{m_hostApi, m_interfaces};
    ShellDnsBlocking m_dns{m_dnsBlock};
    RecordingMessageHost m_messages;
    FakeSubscriptionUpdates m_subscriptions;
    RecordingHandlerErrors m_handlerErrors;
    std::unique_ptr<CoreController> m_controller;
};

} // namespace core::testing
