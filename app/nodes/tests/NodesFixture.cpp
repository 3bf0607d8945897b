/*
 * Builds the node list and the services under it for a test, and takes them down again afterwards.
 * SetUp starts the development-core stack first, because the repository, the pool, the rechecks
 * and the controller are constructed from it and from one another; TearDown waits for running work
 * and then destroys them from the controller downwards. Asynchronous calls are driven to their end
 * through runTask, so tests read as sequential code. The storing and SQL helpers go around the
 * controller, while shownIds and shownRow read its state, so a test can compare what is stored
 * with what is shown.
 */
#include "NodesFixture.h"

#include "HandlerUsability.h"
#include "UsabilityPool.h"

#include "ConnectionController.h"
#include "CoreController.h"

#include "AppDatabase.h"
#include "GeoPaths.h"
#include "RunTask.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QFile>

namespace nodes::testing {

db::OutboundHandler sampleNode(const QString& name) {
    x::HandlerConfig config;
    // The pointer leads into config, so it must not be used once config has been moved from below.
    auto* outbound = config.mutable_outbound();
    outbound->set_tag(name.toStdString());
    outbound->set_address("127.0.0.1");
    outbound->set_port(1);
    return db::newOutboundHandler(std::move(config));
}

NodesFixture::NodesFixture(FixtureClock clock) : m_clockKind(clock) {}

NodesFixture::~NodesFixture() = default;

// The kind is fixed at construction, so a controller made by restartController gets the same clock
// object as the one before it.
engine::Clock& NodesFixture::clock() {
    if (m_clockKind == FixtureClock::fake) return m_fakeClock;
    return m_systemClock;
}

void NodesFixture::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_stack = std::make_unique<core::testing::DevcoreStack>(QStringLiteral(DEVCORE_LIBRARY_PATH), m_dir.path());
    m_stack->devcore().reset();
    // The stack puts empty geo files in place; a lookup without geoip.dat would download first.
    ASSERT_TRUE(QFile::exists(core::geoIpFilePath(m_dir.path())));
    engine::testing::runTask(m_stack->start());
    m_repository = std::make_unique<db::OutboundRepository>(m_stack->database());
    m_pool = std::make_unique<UsabilityPool>(m_stack->apiClient());
    m_rechecks = std::make_unique<HandlerUsability>(*m_repository, *m_pool, m_stack->settings(), clock());
    makeController();
}

void NodesFixture::makeController(std::chrono::milliseconds publishInterval) {
    // make_unique finishes the new controller before the assignment destroys an old one. That is
    // why restartController resets m_controller first: otherwise two controllers would briefly
    // share the same services.
    m_controller = std::make_unique<NodeListController>(
        NodeListServices{*m_repository, m_stack->coreController(), m_stack->subscriptions, m_stack->settings(),
                         m_stack->messages, m_stack->apiClient(), *m_pool, *m_rechecks, clock()},
        publishInterval);
}

void NodesFixture::settle() {
    // Detached work (country lookups after an add, batched writes) may sleep on the fake clock.
    const auto busy = [this] {
        return m_fakeClock.sleeperCount() > 0 || m_pool->inFlight() > 0 || m_pool->waiting() > 0;
    };
    // At most 100 rounds: up to 10 seconds of fake time and about 2 seconds of real time. A
    // sleeper due later than that is still counted as busy and fails the check below. On the
    // system clock nothing is advanced and the rounds just give the pool time to finish.
    for (int round = 0; round < 100 && busy(); ++round) {
        if (m_clockKind == FixtureClock::fake) m_fakeClock.advance(std::chrono::milliseconds(100));
        engine::testing::processEventsFor(std::chrono::milliseconds(20));
    }
    // An EXPECT, not an ASSERT, so that a failure here does not skip the rest of the teardown.
    EXPECT_FALSE(busy()) << "work still running at the end of the test";
    // Loopback replies still on their way land while their receivers exist.
    m_stack->settle();
}

void NodesFixture::restartController(std::chrono::milliseconds publishInterval) {
    settle();
    m_controller.reset();
    makeController(publishInterval);
}

void NodesFixture::TearDown() {
    // A failed ASSERT at the start of SetUp returns before the stack exists, and TearDown still
    // runs.
    if (!m_stack) return;
    m_stack->settle();
    if (m_stack->tunnel().status() == core::YxStatus::connected) {
        m_stack->connection().add(core::DisconnectRequested{});
        EXPECT_TRUE(engine::testing::processEventsUntil(
            [this] { return m_stack->tunnel().status() == core::YxStatus::disconnected; }));
    }
    // Work must end before its objects go, and users go before what they were built from: the
    // controller, then the rechecks, the pool, the repository and last the stack.
    settle();
    m_controller.reset();
    m_rechecks.reset();
    m_pool.reset();
    m_repository.reset();
    m_stack.reset();
    engine::testing::drainEvents();
    // The stack and its controls are gone by now, so the core is reset through a new handle on the
    // same library.
    core::testing::DevcoreControls(QStringLiteral(DEVCORE_LIBRARY_PATH)).reset();
}

bool NodesFixture::run(NodeListEvent event) { return engine::testing::runTask(m_controller->run(std::move(event))); }

db::OutboundHandler NodesFixture::storeNode(db::OutboundHandler row) {
    return engine::testing::runTask(m_repository->addHandlerToDefaultGroup(std::move(row)));
}

// Stores one node after the other, so the answered rows stand in the order of the names.
QList<db::OutboundHandler> NodesFixture::storeNodes(const QStringList& names) {
    QList<db::OutboundHandler> rows;
    for (const auto& name : names) rows.push_back(storeNode(sampleNode(name)));
    return rows;
}

QList<db::OutboundHandler> NodesFixture::storedNodes(db::HandlerFilter filter) {
    return engine::testing::runTask(m_repository->getHandlers(std::move(filter)));
}

std::optional<db::OutboundHandler> NodesFixture::storedNode(std::int64_t id) {
    return engine::testing::runTask(m_repository->getHandler(id));
}

void NodesFixture::execSql(const QString& sql) {
    engine::testing::runTask(m_stack->database().run([sql](db::Connection& connection) { connection.exec(sql); }));
}

std::int64_t NodesFixture::queryInt(const QString& sql) {
    return engine::testing::runTask(m_stack->database().run([sql](db::Connection& connection) {
        auto statement = connection.prepare(sql);
        // No row gives 0, so a caller cannot tell a missing row from a stored 0.
        return statement.step() ? statement.columnInt(0) : std::int64_t{0};
    }));
}

void NodesFixture::connectCore() {
    m_stack->settings().setInboundMode(settings::InboundMode::systemProxy);
    m_stack->connection().add(core::ConnectRequested{});
    ASSERT_TRUE(engine::testing::processEventsUntil(
        [this] { return m_stack->tunnel().status() == core::YxStatus::connected; }))
        << m_stack->messages.shown.join(QStringLiteral(" | ")).toStdString();
    // The connected status alone is not enough, since the stream may open a little later; a test
    // that acted in between could miss notifications.
    ASSERT_TRUE(engine::testing::processEventsUntil([this] {
        return m_stack->devcore().state()[QStringLiteral("core")][QStringLiteral("streams")][QStringLiteral("communicate")]
                   .toInt() == 1;
    })) << "the core holds the notification stream open";
}

std::vector<std::int64_t> NodesFixture::shownIds() const {
    std::vector<std::int64_t> ids;
    for (const auto& row : m_controller->state().rows) ids.push_back(row->id());
    return ids;
}

NodeRowPtr NodesFixture::shownRow(std::int64_t id) const {
    for (const auto& row : m_controller->state().rows)
        if (row->id() == id) return row;
    return nullptr;
}

} // namespace nodes::testing
