#pragma once

#include "CoreController.h"
#include "DevcoreStack.h"
#include "FakeRunConfigBuilder.h"
#include "TestPrinters.h"

#include "CoreTunnel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace db {
class AppDatabase;
}

namespace settings {
class SettingsStore;
} // namespace settings

namespace core::testing {

// A core controller over the development-core stack (real tunnel worker, real loopback TLS, a
// real settings file and database in a fresh folder) with a configuration builder fake. The
// system proxy and the DNS block go through the channel clients to recording fakes at the
// desktop's end; "xtun" has the index 7. Messages are recorded.
class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects in that inbound mode and waits until the controller follows the core.
    void connect(settings::InboundMode mode);
    // Runs the UI loop until the tunnel shows status; false on time-out.
    bool waitForStatus(YxStatus status);
    // Runs the UI loop until the core holds the controller's notification stream open; false
    // on time-out.
    bool waitForCommunicateStream();
    // Runs a task to its end; answers its error text, or a null text on success.
    QString failureOf(QCoro::Task<> task);
    // Runs SQL on the database worker and waits; a changed table is announced as the table
    // writers announce their writes.
    void execSql(const QString& sql, const QString& changedTable = {});

    QTemporaryDir m_dir;
    std::unique_ptr<DevcoreStack> m_stack;
    // Parts of the stack, valid between SetUp and TearDown.
    settings::SettingsStore* m_settings = nullptr;
    db::AppDatabase* m_database = nullptr;
    CoreTunnel* m_tunnel = nullptr;
    FakeRunConfigBuilder* m_builder = nullptr;
    CoreController* m_controller = nullptr;
};

} // namespace core::testing
