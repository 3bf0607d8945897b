#pragma once

#include "HandlerUsability.h"
#include "NodeTestHost.h"
#include "NodeTests.h"
#include "ResultWriter.h"
#include "UsabilityPool.h"

#include "DevcoreStack.h"
#include "FakeClock.h"
#include "OutboundRepository.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace nodes::testing {

// The node list as the node tests see it: every stored node, unsorted. Updates apply at once
// and are recorded with the marks they leave.
class FakeNodeTestHost final : public NodeTestHost {
public:
    explicit FakeNodeTestHost(db::OutboundRepository& repository) : m_repository(repository) {}
    void setTests(const NodeTests* tests) { m_tests = tests; }

    const NodeListState& current() const override { return state; }
    void update(const std::function<void(NodeListState&)>& change, bool resort) override;
    QCoro::Task<> reloadShown() override;

    NodeRowPtr row(std::int64_t id) const;

    NodeListState state;
    // After each update, the ids whose rows carry the mark, and the busy flag.
    std::vector<std::set<std::int64_t>> usabilityMarks;
    std::vector<std::set<std::int64_t>> speedMarks;
    std::vector<bool> updatingCountries;
    int reloads = 0;  // ended

private:
    db::OutboundRepository& m_repository;
    const NodeTests* m_tests = nullptr;
};

struct RigOptions {
    std::size_t poolSize = UsabilityPool::kDefaultSize;
    bool fakeClock = false;  // the rechecks' window and the writer's batches move only when told
};

// The node tests over the development-core stack: a settings file and a database in a fresh
// folder with the geo files present (a country lookup never downloads), the API server and
// client over loopback TLS, the pool, the rechecks and the node tests over a fake node list.
class NodeTestRig : public ::testing::Test {
protected:
    explicit NodeTestRig(RigOptions options = {}) : m_options(options) {}

    void SetUp() override;
    void TearDown() override;

    // Nodes named "node <i>" at 127.0.0.1:1, where nothing listens, so an unscripted probe fails
    // at once; answers them with their ids, shown by the node list.
    QList<db::OutboundHandler> storeNodes(int count);
    void showStoredNodes();
    NodeRows shownRows(const QList<db::OutboundHandler>& rows) const;

    void script(const QJsonObject& controls) { m_stack->devcore().configure(controls); }
    // The node ids the core was asked about, in the order the calls reached it.
    QStringList usableCallTags() const;
    int highestUsableInFlight() const;

    std::optional<db::OutboundHandler> stored(std::int64_t id);
    std::int64_t queryInt(const QString& sql);
    // Waits until the results queued so far are stored.
    void flushResults();

    // Runs the task to its end; on the fake clock, a sleeping batch is let go each round.
    template <typename T>
    T finish(QCoro::Task<T> task);

    engine::Clock& clock() { return m_options.fakeClock ? static_cast<engine::Clock&>(m_fakeClock) : m_systemClock; }

    RigOptions m_options;
    QTemporaryDir m_dir;
    engine::testing::FakeClock m_fakeClock;
    engine::SystemClock m_systemClock;
    std::unique_ptr<core::testing::DevcoreStack> m_stack;
    std::unique_ptr<db::OutboundRepository> m_repository;
    std::unique_ptr<UsabilityPool> m_pool;
    std::unique_ptr<HandlerUsability> m_rechecks;
    std::unique_ptr<FakeNodeTestHost> m_host;
    std::unique_ptr<NodeTests> m_tests;
};

// A task started now, whose end a test can watch for.
class Started {
public:
    explicit Started(QCoro::Task<> task);
    bool isDone() const { return *m_done; }
    // Runs the loop until the task has ended; rethrows its failure.
    void finish();

private:
    std::shared_ptr<bool> m_done = std::make_shared<bool>(false);
    QCoro::Task<> m_task;
};

// Counts the transactions the database commits while it lives.
class CommitCounter {
public:
    explicit CommitCounter(db::AppDatabase& database);
    ~CommitCounter();
    CommitCounter(const CommitCounter&) = delete;
    CommitCounter& operator=(const CommitCounter&) = delete;
    int count() const { return m_commits.load(); }

private:
    db::AppDatabase& m_database;
    std::atomic<int> m_commits{0};
};

template <typename T>
T NodeTestRig::finish(QCoro::Task<T> task) {
    if (!m_options.fakeClock) return engine::testing::runTask(std::move(task));
    bool done = false;
    auto marked = [](QCoro::Task<T> inner, bool& flag) -> QCoro::Task<T> {
        struct Mark {
            bool& flag;
            ~Mark() { flag = true; }
        } mark{flag};
        co_return co_await std::move(inner);
    };
    auto running = marked(std::move(task), done);
    // The writer's batch waits on the fake clock; nothing else of these tests sleeps on it.
    const bool ended = engine::testing::processEventsUntil([&] {
        if (!done && m_fakeClock.sleeperCount() > 0) m_fakeClock.advance(ResultWriter::kBatchInterval);
        return done;
    });
    EXPECT_TRUE(ended) << "the task did not end";
    return engine::testing::runTask(std::move(running));
}

} // namespace nodes::testing
