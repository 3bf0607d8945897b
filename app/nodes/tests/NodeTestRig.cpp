/*
 * Sets up and takes down everything the node tests run on, and provides the in-memory list they
 * publish to. SetUp creates the parts in order of need, as later ones hold references to earlier
 * ones; TearDown first lets background work end, then destroys them in reverse. The fake host
 * applies each update at once and takes a snapshot of the marks, so a test can read back the
 * history of publications. Coroutines are run to their end from plain test code, or wrapped in
 * Started when the test has to act while they run.
 */
#include "NodeTestRig.h"

#include "AppDatabase.h"
#include "GeoPaths.h"

#include <QFile>
#include <QJsonArray>

#include <sqlite3.h>

namespace nodes::testing {

namespace {

// The flag is passed as a pointer to member, so one loop serves both the usability and the speed
// marks.
std::set<std::int64_t> markedIds(const NodeListState& state, bool db::OutboundHandler::*mark) {
    std::set<std::int64_t> ids;
    for (const NodeRowPtr& row : state.rows)
        if (row->handler.*mark) ids.insert(row->id());
    return ids;
}

db::OutboundHandler unscriptedNode(const QString& name) {
    x::HandlerConfig config;
    auto* outbound = config.mutable_outbound();
    outbound->set_tag(name.toStdString());
    outbound->set_address("127.0.0.1");
    outbound->set_port(1);
    return db::newOutboundHandler(std::move(config));
}

} // namespace

// The resort argument is ignored because this list is never sorted. Every update adds one entry to
// each of the three histories, even if no mark changed, so equal positions in them belong to the
// same update.
void FakeNodeTestHost::update(const std::function<void(NodeListState&)>& change, bool) {
    change(state);
    usabilityMarks.push_back(markedIds(state, &db::OutboundHandler::isUsabilityTesting));
    speedMarks.push_back(markedIds(state, &db::OutboundHandler::isSpeedTesting));
    updatingCountries.push_back(state.isUpdatingCountries);
}

QCoro::Task<> FakeNodeTestHost::reloadShown() {
    QList<db::OutboundHandler> handlers = co_await m_repository.getHandlers();
    NodeRows rows;
    for (db::OutboundHandler& handler : handlers) {
        // Fresh rows would lose the marks of running tests, so these are asked for again, after
        // the await, and match the moment the list is replaced. The pointer is null until the end
        // of SetUp.
        if (m_tests) {
            handler.isUsabilityTesting = m_tests->isUsabilityTesting(handler.id);
            handler.isSpeedTesting = m_tests->isSpeedTesting(handler.id);
        }
        rows.push_back(makeNodeRow(std::move(handler)));
    }
    state.rows = std::move(rows);
    ++reloads;
}

NodeRowPtr FakeNodeTestHost::row(std::int64_t id) const {
    for (const NodeRowPtr& row : state.rows)
        if (row->id() == id) return row;
    return nullptr;
}

void NodeTestRig::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_stack = std::make_unique<core::testing::DevcoreStack>(QStringLiteral(DEVCORE_LIBRARY_PATH), m_dir.path());
    m_stack->devcore().reset();
    ASSERT_TRUE(QFile::exists(core::geoIpFilePath(m_dir.path())));
    engine::testing::runTask(m_stack->start());
    m_repository = std::make_unique<db::OutboundRepository>(m_stack->database());
    m_pool = std::make_unique<UsabilityPool>(m_stack->apiClient(), m_options.poolSize);
    m_rechecks = std::make_unique<HandlerUsability>(*m_repository, *m_pool, m_stack->settings(), clock());
    m_host = std::make_unique<FakeNodeTestHost>(*m_repository);
    m_tests = std::make_unique<NodeTests>(
        *m_host, NodeTestServices{*m_repository, m_stack->apiClient(), m_stack->coreController(), m_stack->messages,
                                  *m_pool, *m_rechecks, clock()});
    // The host and the tests need each other, so the host gets its pointer last. It is a plain
    // pointer that holds until TearDown destroys the tests, just before the host.
    m_host->setTests(m_tests.get());
}

void NodeTestRig::TearDown() {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, when the stack may not exist
    // yet.
    if (!m_stack) return;
    // Detached writes and loopback replies end while everything they use still exists.
    if (m_options.fakeClock) m_fakeClock.advance(ResultWriter::kBatchInterval);
    engine::testing::processEventsFor(ResultWriter::kBatchInterval * 2);
    m_stack->settle();
    m_tests.reset();
    m_host.reset();
    m_rechecks.reset();
    m_pool.reset();
    m_repository.reset();
    m_stack.reset();
    engine::testing::drainEvents();
    core::testing::DevcoreControls(QStringLiteral(DEVCORE_LIBRARY_PATH)).reset();
}

QList<db::OutboundHandler> NodeTestRig::storeNodes(int count) {
    QList<db::OutboundHandler> rows;
    for (int i = 0; i < count; ++i) rows.push_back(unscriptedNode(QStringLiteral("node %1").arg(i)));
    engine::testing::runTask(m_repository->addHandlersToGroup(std::move(rows), QStringLiteral("default")));
    showStoredNodes();
    // Read back from the database, so the rows carry the ids they are stored under.
    return engine::testing::runTask(m_repository->getHandlers());
}

void NodeTestRig::showStoredNodes() { engine::testing::runTask(m_host->reloadShown()); }

// Keeps the order given. An id that is not shown yields a null entry.
NodeRows NodeTestRig::shownRows(const QList<db::OutboundHandler>& rows) const {
    NodeRows shown;
    for (const auto& row : rows) shown.push_back(m_host->row(row.id));
    return shown;
}

QStringList NodeTestRig::usableCallTags() const {
    QStringList tags;
    for (const QJsonObject& request : m_stack->devcore().requests(QStringLiteral("HandlerUsable")))
        tags << request[QStringLiteral("handler")][QStringLiteral("outbound")][QStringLiteral("tag")].toString();
    return tags;
}

int NodeTestRig::highestUsableInFlight() const {
    return m_stack->devcore().state()[QStringLiteral("maxInFlight")][QStringLiteral("HandlerUsable")].toInt();
}

std::optional<db::OutboundHandler> NodeTestRig::stored(std::int64_t id) {
    return engine::testing::runTask(m_repository->getHandler(id));
}

// Answers the first column of the first row, or 0 when the query finds no row.
std::int64_t NodeTestRig::queryInt(const QString& sql) {
    return engine::testing::runTask(m_stack->database().run([sql](db::Connection& connection) {
        auto statement = connection.prepare(sql);
        return statement.step() ? statement.columnInt(0) : std::int64_t{0};
    }));
}

void NodeTestRig::flushResults() { finish(m_rechecks->results().flush()); }

namespace {
QCoro::Task<> markingEnd(QCoro::Task<> task, std::shared_ptr<bool> done) {
    struct Mark {
        std::shared_ptr<bool> done;
        // Set in a destructor, so the flag goes up both when the task returns and when it throws.
        ~Mark() { *done = true; }
    } mark{std::move(done)};
    co_await std::move(task);
}
} // namespace

// Reads m_done while building m_task, so m_done must stay declared first in the class. QCoro tasks
// start eagerly, so the work has run to its first suspension when the constructor returns.
Started::Started(QCoro::Task<> task) : m_task(markingEnd(std::move(task), m_done)) {}

void Started::finish() {
    EXPECT_TRUE(engine::testing::processEventsUntil([this] { return *m_done; })) << "the task did not end";
    // Moves the task out, so finish can be called once only.
    engine::testing::runTask(std::move(m_task));
}

CommitCounter::CommitCounter(db::AppDatabase& database) : m_database(database) {
    engine::testing::runTask(m_database.run([this](db::Connection& connection) {
        sqlite3_commit_hook(
            connection.handle(),
            [](void* commits) {
                ++*static_cast<std::atomic<int>*>(commits);
                // SQLite goes on with the commit on 0; another value would turn it into a
                // rollback.
                return 0;
            },
            &m_commits);
    }));
}

// The hook holds the address of m_commits, so it is taken off, and waited for, before the counter
// goes.
CommitCounter::~CommitCounter() {
    engine::testing::runTask(m_database.run(
        [](db::Connection& connection) { sqlite3_commit_hook(connection.handle(), nullptr, nullptr); }));
}

} // namespace nodes::testing
