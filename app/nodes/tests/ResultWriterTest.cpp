/*
 * Tests how results for nodes are gathered into batches and stored, with a real database and a
 * fake clock. A change given to add waits for the batch interval, write does the same but ends
 * when its batch has been stored or has failed, and flush stores without the wait. Moving the
 * clock only makes a batch due; the database still needs real time, so the tests process events
 * until the stored value appears.
 */
#include "NodeTestRig.h"

#include "CapturedLog.h"

#include <chrono>

namespace nodes::testing {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsUntil;
using engine::testing::runTask;

db::HandlerChanges pingOf(std::int64_t ping) {
    db::HandlerChanges changes;
    changes.ping = ping;
    return changes;
}

class ResultWriterTest : public NodeTestRig {
protected:
    ResultWriterTest() : NodeTestRig({.fakeClock = true}) {}

    void SetUp() override {
        NodeTestRig::SetUp();
        // Built after the base SetUp, which makes the repository, and destroyed before the base
        // TearDown: a writer that goes still stores what it holds and needs the database for that.
        m_writer = std::make_unique<ResultWriter>(*m_repository, m_fakeClock);
    }
    void TearDown() override {
        m_writer.reset();
        NodeTestRig::TearDown();
    }
    // The row must exist, as the optional is dereferenced unchecked.
    std::int64_t storedPing(std::int64_t id) { return stored(id)->ping; }

    std::unique_ptr<ResultWriter> m_writer;
};

TEST_F(ResultWriterTest, WhatComesWithinAnIntervalIsStoredInOneTransaction) {
    const auto rows = storeNodes(3);
    CommitCounter commits(m_stack->database());
    for (const auto& row : rows) m_writer->add(row.id, pingOf(100 + row.id));
    // One millisecond short of the interval. The 50 ms of real time let a write that came too
    // early reach the database and be seen.
    m_fakeClock.advance(ResultWriter::kBatchInterval - 1ms);
    engine::testing::processEventsFor(50ms);
    EXPECT_EQ(storedPing(rows[0].id), 0) << "not before the interval has passed";

    m_fakeClock.advance(1ms);
    // Waits for the last row alone. The others are then checked without waiting, which holds
    // because one commit stores all three.
    ASSERT_TRUE(processEventsUntil([&] { return storedPing(rows[2].id) == 100 + rows[2].id; }));
    for (const auto& row : rows) EXPECT_EQ(storedPing(row.id), 100 + row.id);
    EXPECT_EQ(commits.count(), 1);

    // A change after a stored batch starts an interval of its own and costs a second commit.
    m_writer->add(rows[0].id, pingOf(7));
    m_fakeClock.advance(ResultWriter::kBatchInterval);
    ASSERT_TRUE(processEventsUntil([&] { return storedPing(rows[0].id) == 7; }));
    EXPECT_EQ(commits.count(), 2);
}

TEST_F(ResultWriterTest, LaterChangesOfANodeWinFieldByField) {
    const auto row = storeNodes(1).front();
    db::HandlerChanges first;
    first.ok = 1;
    first.ping = 10;
    first.serverIp = QStringLiteral("192.0.2.1");
    // Leaves ok and serverIp unset, so those stay from the first change; ping goes from 10 to 20
    // and the country code is added.
    db::HandlerChanges second;
    second.ping = 20;
    second.countryCode = QStringLiteral("DE");
    m_writer->add(row.id, first);
    m_writer->add(row.id, second);
    // The queue counts nodes, not changes: two changes of one node are merged into one entry.
    EXPECT_EQ(m_writer->queued(), 1u);

    runTask(m_writer->flush());
    const auto stored = this->stored(row.id);
    EXPECT_EQ(stored->ok, 1);
    EXPECT_EQ(stored->ping, 20);
    EXPECT_EQ(stored->serverIp, QStringLiteral("192.0.2.1"));
    EXPECT_EQ(stored->countryCode, QStringLiteral("DE"));
}

TEST_F(ResultWriterTest, AWriterResumesOnceItsBatchIsStored) {
    const auto row = storeNodes(1).front();
    Started write(m_writer->write(row.id, pingOf(33)));
    engine::testing::processEventsFor(50ms);
    EXPECT_FALSE(write.isDone());
    m_fakeClock.advance(ResultWriter::kBatchInterval);
    write.finish();
    EXPECT_EQ(storedPing(row.id), 33);
}

TEST_F(ResultWriterTest, AFailedBatchFailsItsWritersAndTellsWhichNodesItHeld) {
    const auto rows = storeNodes(2);
    // rows[1] is written first; the refusal of rows[0] must take it back.
    runTask(m_stack->database().run([id = rows[0].id](db::Connection& connection) {
        // ABORT undoes just the refused statement, so the update of rows[1] disappears only if the
        // writer rolls back the whole transaction.
        connection.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON outbound_handlers WHEN OLD.id = %1 "
                                       "BEGIN SELECT RAISE(ABORT, 'disk is full'); END").arg(id));
    }));
    std::vector<std::int64_t> failedIds;
    const auto listening = m_writer->onFailure([&](const std::vector<std::int64_t>& ids) { failedIds = ids; });
    engine::testing::CapturedLog log;

    m_writer->add(rows[1].id, pingOf(1));
    Started write(m_writer->write(rows[0].id, pingOf(2)));
    m_fakeClock.advance(ResultWriter::kBatchInterval);
    EXPECT_EQ(engine::testing::errorTextOf([&] { write.finish(); }), QStringLiteral("disk is full"));
    // Both nodes are named, in the order they were queued, although the update of rows[1] itself
    // was not refused.
    EXPECT_EQ(failedIds, (std::vector<std::int64_t>{rows[1].id, rows[0].id}));
    EXPECT_EQ(storedPing(rows[1].id), 0) << "nothing of a failed batch stays";
    EXPECT_TRUE(log.contains("write node results error: disk is full")) << log.text();

    // The next batch is not failed by the old one.
    runTask(m_stack->database().run([](db::Connection& connection) { connection.exec(QStringLiteral("DROP TRIGGER refuse")); }));
    m_writer->add(rows[0].id, pingOf(3));
    runTask(m_writer->flush());
    EXPECT_EQ(storedPing(rows[0].id), 3);
}

TEST_F(ResultWriterTest, WhatIsQueuedWhenTheWriterGoesIsStillStored) {
    const auto row = storeNodes(1).front();
    m_writer->add(row.id, pingOf(44));
    // The clock is not moved, so it is the writer's destruction that starts the store. It ends
    // later on the database's side, hence the wait.
    m_writer.reset();
    EXPECT_TRUE(processEventsUntil([&] { return storedPing(row.id) == 44; }));
}

} // namespace
} // namespace nodes::testing
