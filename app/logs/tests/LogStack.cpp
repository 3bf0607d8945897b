/*
 * Builds core log records and runs the connection log on a full stack for the tests derived from
 * LogStackTest. A test goes through SetUp, startLog() and, where it needs records, connect()
 * before push(), because a record travels over the stream the log holds open. Work is
 * asynchronous, so the helpers process events until a state is reached instead of assuming it.
 * TearDown takes things apart in the reverse order of use.
 */
#include "LogStack.h"

#include "AppDatabase.h"
#include "ConnectionController.h"
#include "CoreController.h"
#include "OutboundRepository.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "TestSupport.h"

namespace logs::testing {

using engine::testing::processEventsUntil;

x::userlogger::UserLogMessage routeRecord(std::uint32_t sid, const QString& dst, const QString& tag,
                                          const QString& selectorTag) {
    x::userlogger::UserLogMessage record;
    auto* route = record.mutable_routemessage();
    route->set_sid(sid);
    route->set_dst(dst.toStdString());
    route->set_tag(tag.toStdString());
    // A direct route carries no selector tag; the field stays unset, even though the caller's
    // default argument supplies one.
    if (tag != QLatin1String("direct")) route->set_selectortag(selectorTag.toStdString());
    return record;
}

x::userlogger::UserLogMessage sessionEndRecord(std::uint32_t sid, const QString& error, std::uint32_t up,
                                               std::uint32_t down, const QString& dns) {
    x::userlogger::UserLogMessage record;
    auto* end = record.mutable_sessionerror();
    end->set_sid(sid);
    end->set_message(error.toStdString());
    end->set_up(up);
    end->set_down(down);
    end->set_dns(dns.toStdString());
    return record;
}

x::userlogger::UserLogMessage rejectRecord(const QString& dst, const QString& domain, std::int64_t timestamp) {
    x::userlogger::UserLogMessage record;
    auto* reject = record.mutable_rejectmessage();
    reject->set_dst(dst.toStdString());
    reject->set_domain(domain.toStdString());
    reject->set_timestamp(timestamp);
    reject->set_reason("blocked");
    return record;
}

void LogStackTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_stack = std::make_unique<core::testing::DevcoreStack>(QStringLiteral(DEVCORE_LIBRARY_PATH), m_dir.path());
    // Clears what an earlier test left in the core's controls before start() makes its first
    // calls.
    m_stack->devcore().reset();
    m_stack->settings().setInboundMode(settings::InboundMode::systemProxy);
    engine::testing::runTask(m_stack->start());
}

void LogStackTest::TearDown() {
    // gtest runs TearDown even after a fatal failure in SetUp, and the stack is null if the folder
    // check failed.
    if (!m_stack) return;
    m_stack->settle();
    if (m_stack->tunnel().status() == core::YxStatus::connected) disconnect();
    // Lookups and replies still on their way land while everything they reach exists.
    m_stack->settle();
    // The log was built on the stack's settings, core controller and database, so it goes first.
    // Events it leaves behind are processed while the stack still exists.
    m_log.reset();
    engine::testing::processEventsFor();
    m_stack.reset();
    engine::testing::drainEvents();
    // The stack took its controls with it, so a new object on the same library does the reset for
    // the next test.
    core::testing::DevcoreControls(QStringLiteral(DEVCORE_LIBRARY_PATH)).reset();
}

void LogStackTest::startLog() {
    // The cast gives both branches one type, engine::Clock, as the two clock classes need a common
    // base here. m_fakeClock is read at this moment; setting it later changes nothing.
    engine::Clock& clock = m_fakeClock ? static_cast<engine::Clock&>(m_clock) : m_systemClock;
    m_log = std::make_unique<ConnectionLog>(m_stack->settings(), m_stack->coreController(), m_stack->database(), clock,
                                             m_stack->messages);
    // The first status row records the status at start.
    ASSERT_TRUE(processEventsUntil([this] { return m_log->controller().state().view->length() > 0; }));
}

void LogStackTest::connect() {
    m_stack->connection().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->tunnel().status() == core::YxStatus::connected; }))
        << m_stack->messages.shown.join(QStringLiteral(" | ")).toStdString();
}

void LogStackTest::disconnect() {
    m_stack->connection().add(core::DisconnectRequested{});
    EXPECT_TRUE(processEventsUntil([this] { return m_stack->tunnel().status() == core::YxStatus::disconnected; }));
}

void LogStackTest::push(const x::userlogger::UserLogMessage& record) {
    // A connected tunnel does not yet mean an open stream, so this waits for it. On failure the
    // record is not pushed.
    ASSERT_TRUE(processEventsUntil([this] { return devcore().userLogStreams() == 1; })) << "no user-log stream";
    devcore().pushUserLog(record);
}

bool LogStackTest::waitForItems(int count) {
    // The count must be met exactly: a view that has grown past it does not end the wait. Include
    // the status rows in the number.
    return processEventsUntil([&] { return view().length() == count; });
}

std::int64_t LogStackTest::storeNode(const QString& name) {
    x::HandlerConfig config;
    config.mutable_outbound()->set_tag(name.toStdString());
    // A separate repository on the stack's own database, so the log sees the row but is not told
    // of it directly.
    db::OutboundRepository nodes(m_stack->database());
    // The id comes from the stored row, since the handler has none of its own before it is added.
    return engine::testing::runTask(nodes.addHandlerToDefaultGroup(db::newOutboundHandler(std::move(config)))).id;
}

void LogStackTest::renameNode(std::int64_t id, const QString& name) {
    db::OutboundRepository nodes(m_stack->database());
    std::optional<db::OutboundHandler> node = engine::testing::runTask(nodes.getHandler(id));
    ASSERT_TRUE(node);
    node->config.mutable_outbound()->set_tag(name.toStdString());
    engine::testing::runTask(nodes.replaceHandler(*node));
}

} // namespace logs::testing
