/*
 * Gives each controller test a fresh stack in its own temporary folder and takes it apart again in
 * a fixed order. SetUp opens the database before it hands out plain pointers to the stack's parts;
 * the stack owns those parts, so the pointers must not be used after TearDown. The helpers drive
 * coroutines to their end with runTask, or run the event loop until a condition holds.
 */
#include "ControllerFixture.h"

#include "AppDatabase.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "RunTask.h"

#include <QCoroTask>

namespace core::testing {

void ControllerFixture::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    DevcoreStackOptions options;
    options.runConfigBuilder = [this](settings::SettingsStore& settings, db::AppDatabase& database) {
        auto builder = std::make_unique<FakeRunConfigBuilder>(settings, database);
        // Ownership goes to whoever called this factory; m_builder only borrows the object, so
        // that tests can reach the fake.
        m_builder = builder.get();
        return builder;
    };
    options.tunnelLogFolder = QStringLiteral("tunnel-logs");
    m_stack = std::make_unique<DevcoreStack>(QStringLiteral(DEVCORE_LIBRARY_PATH), m_dir.path(), std::move(options));
    m_stack->devcore().reset();
    // Opened (with its default rows) before anything watches it, as at the application's start.
    engine::testing::runTask(m_stack->openDatabase());
    m_settings = &m_stack->settings();
    m_database = &m_stack->database();
    m_tunnel = &m_stack->tunnel();
    m_controller = &m_stack->coreController();
}

void ControllerFixture::TearDown() {
    // GoogleTest calls TearDown even when an assertion in SetUp failed, and the folder check there
    // can return before the stack exists.
    if (!m_stack) return;
    m_builder->release();
    // Let detached work end while everything it uses still exists.
    m_stack->settle();
    if (m_tunnel->status() != YxStatus::disconnected) (void)failureOf(m_controller->stopCore());
    // The stopped core's last replies still reach a controller that exists.
    m_stack->settle();
    m_stack.reset();
    engine::testing::drainEvents();
    // The stack's own controls went with it, so a new object on the same library does the last
    // reset.
    DevcoreControls(QStringLiteral(DEVCORE_LIBRARY_PATH)).reset();
}

void ControllerFixture::connect(settings::InboundMode mode) {
    m_settings->setInboundMode(mode);
    ASSERT_EQ(failureOf(m_controller->startCore()), QString());
    ASSERT_EQ(m_tunnel->status(), YxStatus::connected);
    ASSERT_TRUE(waitForCommunicateStream());
}

bool ControllerFixture::waitForStatus(YxStatus status) {
    return engine::testing::processEventsUntil([&] { return m_tunnel->status() == status; });
}

bool ControllerFixture::waitForCommunicateStream() {
    return engine::testing::processEventsUntil([this] { return m_stack->devcore().communicateStreams() == 1; });
}

namespace {

// QCoro::waitFor never returns when its task throws, so the error is caught inside.
QCoro::Task<QString> captureFailure(QCoro::Task<> task) {
    try {
        // The task was taken by value, so this coroutine's frame keeps it alive while it is
        // suspended here.
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return engine::errorText(e);
    }
    co_return QString();
}

} // namespace

QString ControllerFixture::failureOf(QCoro::Task<> task) {
    return engine::testing::runTask(captureFailure(std::move(task)));
}

void ControllerFixture::execSql(const QString& sql, const QString& changedTable) {
    engine::testing::runTask(m_database->run([sql, changedTable](db::Connection& connection) {
        connection.exec(sql);
        // Without a table name the write stays unannounced. With one, the kind is reported as an
        // insert whatever the SQL did.
        if (!changedTable.isEmpty()) connection.noteChange(changedTable, db::UpdateKind::Insert);
    }));
}

} // namespace core::testing
