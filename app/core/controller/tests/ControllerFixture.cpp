#include "ControllerFixture.h"

#include "AppDatabase.h"
#include "CoreTunnelWindows.h"
#include "DatabaseEnvironment.h"
#include "NativeCoreLibrary.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QCoroTask>

namespace core::testing {

ControllerFixture::ControllerFixture()
    : m_devcore(QStringLiteral(DEVCORE_LIBRARY_PATH)),
      m_loader(std::make_shared<NativeCoreLibraryLoader>(QStringLiteral(DEVCORE_LIBRARY_PATH))) {}

ControllerFixture::~ControllerFixture() = default;

void ControllerFixture::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_devcore.reset();
    m_settings = std::make_unique<settings::SettingsStore>(m_dir.path());
    m_database = std::make_unique<db::AppDatabase>(m_dir.path(), db::standardEnvironment(m_dir.path()));
    // Opened (with its default rows) before anything watches it, as at the application's start.
    QCoro::waitFor(m_database->run([](db::Connection&) {}));
    m_tunnel = std::make_unique<CoreTunnel>(std::make_unique<CoreTunnelWindows>(m_loader));
    m_builder = std::make_unique<FakeRunConfigBuilder>(*m_settings);
    m_interfaces.interfaces = {{QStringLiteral("lo"), 1}, {QStringLiteral("xtun"), 7}};
    m_controller = std::make_unique<CoreController>(CoreControllerServices{
        *m_tunnel, *m_loader, *m_builder, *m_settings, *m_database, m_systemProxyClient, m_dns, m_messages,
        m_subscriptions, m_handlerErrors, m_dir.filePath(QStringLiteral("tunnel-logs"))});
}

void ControllerFixture::TearDown() {
    if (!m_controller) return;
    m_builder->release();
    // Let detached work end while everything it uses still exists.
    engine::testing::processEventsUntil([this] {
        const auto status = m_tunnel->status();
        return status != YxStatus::connecting && status != YxStatus::disconnecting;
    });
    if (m_tunnel->status() != YxStatus::disconnected) (void)failureOf(m_controller->stopCore());
    settle();
    m_controller.reset();
    settle();
    m_devcore.reset();
}

void ControllerFixture::connect(settings::InboundMode mode) {
    m_settings->setInboundMode(mode);
    ASSERT_EQ(failureOf(m_controller->startCore()), QString());
    ASSERT_EQ(m_tunnel->status(), YxStatus::connected);
    settle();
}

bool ControllerFixture::waitForStatus(YxStatus status) {
    return engine::testing::processEventsUntil([&] { return m_tunnel->status() == status; });
}

namespace {

// QCoro::waitFor never returns when its task throws, so the error is caught inside.
QCoro::Task<QString> captureFailure(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return engine::errorText(e);
    }
    co_return QString();
}

} // namespace

QString ControllerFixture::failureOf(QCoro::Task<> task) {
    return QCoro::waitFor(captureFailure(std::move(task)));
}

void ControllerFixture::execSql(const QString& sql, const QString& changedTable) {
    QCoro::waitFor(m_database->run([sql, changedTable](db::Connection& connection) {
        connection.exec(sql);
        if (!changedTable.isEmpty()) connection.noteChange(changedTable, db::UpdateKind::Insert);
    }));
}

void ControllerFixture::settle() {
    // Loopback replies take a moment; queued events alone are not enough.
    engine::testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(150));
}

} // namespace core::testing
