#pragma once

#include "NodeListController.h"

#include "DevcoreStack.h"
#include "FakeClock.h"
#include "OutboundRepository.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nodes {
class HandlerUsability;
class UsabilityPool;
} // namespace nodes

namespace nodes::testing {

// A node that is not stored yet, named name, at 127.0.0.1:1: nothing listens there, so a
// usability probe that no test scripted fails at once.
db::OutboundHandler sampleNode(const QString& name);

enum class FixtureClock { fake, system };

// The node list over the development-core stack: a settings file and a database in a fresh
// folder (the geo files present, so a country lookup never downloads), the API server and client
// started over loopback TLS, and on them the usability pool, the rechecks and the node list, all
// on one clock (a FakeClock unless the test's fixture asks for the system's). LoadNodes is not
// run: tests store their nodes first. Messages are recorded in m_stack->messages.
class NodesFixture : public ::testing::Test {
protected:
    explicit NodesFixture(FixtureClock clock = FixtureClock::fake);
    ~NodesFixture() override;

    void SetUp() override;
    void TearDown() override;

    NodeListController& controller() { return *m_controller; }
    engine::Clock& clock();
    // Ends the node list and makes a new one over the same folder, as at the next start.
    void restartController(std::chrono::milliseconds publishInterval = StatePublisher::kDefaultInterval);
    // Runs the event to its end; false when it failed (and was reported).
    bool run(NodeListEvent event);

    // Writes straight to the database, not through the node list; answers the rows with their ids.
    db::OutboundHandler storeNode(db::OutboundHandler row);
    QList<db::OutboundHandler> storeNodes(const QStringList& names);
    QList<db::OutboundHandler> storedNodes(db::HandlerFilter filter = {});
    std::optional<db::OutboundHandler> storedNode(std::int64_t id);
    // Runs SQL on the database worker; queryInt answers the first column of the first row.
    void execSql(const QString& sql);
    std::int64_t queryInt(const QString& sql);

    // Connects in system-proxy mode and waits until the core holds the notification stream open.
    void connectCore();

    // The shown rows' ids in order, and a shown row by id (null when not shown).
    std::vector<std::int64_t> shownIds() const;
    NodeRowPtr shownRow(std::int64_t id) const;

    QTemporaryDir m_dir;
    engine::testing::FakeClock m_fakeClock;
    engine::SystemClock m_systemClock;
    std::unique_ptr<core::testing::DevcoreStack> m_stack;
    std::unique_ptr<db::OutboundRepository> m_repository;
    std::unique_ptr<UsabilityPool> m_pool;
    std::unique_ptr<HandlerUsability> m_rechecks;
    std::unique_ptr<NodeListController> m_controller;

    // Lets detached work end (moving the fake clock on) while everything it uses exists.
    void settle();

private:
    FixtureClock m_clockKind;
    void makeController(std::chrono::milliseconds publishInterval = StatePublisher::kDefaultInterval);
};

} // namespace nodes::testing
