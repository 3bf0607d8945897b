#include "CoreTunnelWindows.h"

#include "CoreExitTrampoline.h"
#include "CoreWorker.h"
#include "FakeCoreLibrary.h"
#include "StatusPrinter.h"
#include "Stream.h"
#include "TaskRunner.h"
#include "TestSupport.h"

#include "x/config.pb.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace core {
namespace {

using engine::testing::drainEvents;
using engine::testing::processEventsUntil;
using testing::FakeCore;
using testing::FakeCoreLibraryLoader;
using testing::FakeCoreScript;
using testing::failureOf;
using S = YxStatus;

int workerThreads() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == kCoreWorkerThreadName) ++count;
    }
    return count;
}

class CoreTunnelTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeCore::reset();
        m_subscription = m_tunnel->statusStream().subscribe(
            [this](const CoreStatusEvent& event) { m_events.push_back(event.status); });
        drainEvents();
        m_events.clear();
    }
    void TearDown() override {
        m_tunnel.reset();
        drainEvents();
        EXPECT_EQ(FakeCore::outstandingAllocations(), 0);
        EXPECT_EQ(FakeCore::badFrees(), 0);
    }

    x::YxConfig config() const {
        x::YxConfig config;
        config.set_dbpath("/tmp/x_database.sqlite");
        return config;
    }

    QString start() {
        QString failure = failureOf(m_tunnel->start(config(), [this](const QString& text) {
            m_exits.push_back(text);
            m_statusAtExit.push_back(m_tunnel->status());
        }));
        drainEvents();
        return failure;
    }

    QString stop() {
        QString failure = failureOf(m_tunnel->stop());
        drainEvents();
        return failure;
    }

    void coreExits(const std::string& text) {
        FakeCore::triggerExit(text);
        processEventsUntil([&] { return m_tunnel->status() == S::disconnected; });
        drainEvents();
    }

    std::unique_ptr<CoreTunnelWindows> m_tunnel =
        std::make_unique<CoreTunnelWindows>(std::make_shared<FakeCoreLibraryLoader>());
    engine::Subscription m_subscription;
    std::vector<S> m_events;
    std::vector<QString> m_exits;
    std::vector<S> m_statusAtExit;
};

enum class Step { Start, Stop, StopFails, CoreExits, StopWhileSpawning };

struct Transition {
    const char* name;
    std::vector<Step> reach;  // from disconnected, with the plain script
    std::function<void(FakeCoreScript&)> script;
    Step event;
    std::vector<S> emitted;
    S status;
    QString error;
};

TEST_F(CoreTunnelTest, StateMachine) {
    const auto plain = [](FakeCoreScript&) {};
    const Transition table[] = {
        {"start", {}, plain, Step::Start, {S::connecting, S::connected}, S::connected, {}},
        {"start fails", {}, [](auto& s) { s.startError = "bad config"; }, Step::Start,
         {S::connecting, S::disconnected}, S::disconnected, "bad config"},
        {"library does not load", {}, [](auto& s) { s.loadFails = true; }, Step::Start,
         {S::connecting, S::disconnected}, S::disconnected, testing::kFakeLoadError},
        {"start while connected", {Step::Start}, plain, Step::Start, {}, S::connected, kNotStoppedError},
        {"stop", {Step::Start}, plain, Step::Stop, {S::disconnecting, S::disconnected}, S::disconnected, {}},
        {"stop fails", {Step::Start}, [](auto& s) { s.stopError = "busy"; }, Step::Stop,
         {S::disconnecting, S::unknown}, S::unknown, "busy"},
        {"core exits", {Step::Start}, plain, Step::CoreExits, {S::disconnected}, S::disconnected, {}},
        {"start while unknown", {Step::Start, Step::StopFails}, plain, Step::Start, {}, S::unknown,
         kNotStoppedError},
        {"stop while unknown", {Step::Start, Step::StopFails}, plain, Step::Stop,
         {S::disconnecting, S::disconnected}, S::disconnected, {}},
        {"stop while disconnected", {}, plain, Step::Stop, {}, S::disconnected, {}},
        {"stop before start has its worker", {}, plain, Step::StopWhileSpawning,
         {S::connecting, S::disconnecting, S::unknown, S::connected}, S::connected, kNoWorkerError},
        {"exit inside start", {}, [](auto& s) { s.exitInsideStart = "gone"; }, Step::Start,
         {S::connecting, S::connected, S::disconnected}, S::disconnected, {}},
    };
    for (const Transition& t : table) {
        SCOPED_TRACE(t.name);
        m_tunnel = std::make_unique<CoreTunnelWindows>(std::make_shared<FakeCoreLibraryLoader>());
        m_subscription = m_tunnel->statusStream().subscribe(
            [this](const CoreStatusEvent& event) { m_events.push_back(event.status); });
        FakeCore::reset();
        for (const Step step : t.reach) {
            if (step == Step::Start) start();
            if (step == Step::StopFails) {
                FakeCore::script([](auto& s) { s.stopError = "busy"; });
                stop();
                FakeCore::script([](auto& s) { s.stopError.clear(); });
            }
        }
        FakeCore::script(t.script);
        drainEvents();
        m_events.clear();
        const int stopsBefore = FakeCore::calls(kStopExport);

        QString error;
        switch (t.event) {
        case Step::Start: error = start(); break;
        case Step::Stop:
        case Step::StopFails: error = stop(); break;
        case Step::CoreExits: coreExits("tun lost"); break;
        case Step::StopWhileSpawning: {
            QCoro::Task<> starting = m_tunnel->start(config(), {});
            error = stop();
            EXPECT_EQ(failureOf(std::move(starting)), QString());
            drainEvents();
            break;
        }
        }
        // Replies of the worker thread may still be on their way.
        processEventsUntil([&] { return m_events.size() >= t.emitted.size(); });
        drainEvents();
        EXPECT_EQ(error, t.error);
        EXPECT_EQ(m_events, t.emitted);
        EXPECT_EQ(m_tunnel->status(), t.status);
        if (t.status == S::disconnected) {
            // A disconnected tunnel keeps no worker thread.
            EXPECT_TRUE(processEventsUntil([] { return workerThreads() == 0; }));
        }
        if (t.event == Step::Stop && t.emitted.empty()) {
            EXPECT_EQ(FakeCore::calls(kStopExport), stopsBefore);  // no worker was asked
        }
        // Leave the fake core stopped for the next row.
        if (m_tunnel->status() != S::disconnected) {
            FakeCore::script([](auto& s) { s.stopError.clear(); });
            stop();
        }
        m_tunnel.reset();
        drainEvents();
    }
}

TEST_F(CoreTunnelTest, ExitHandlerRunsBeforeTheTunnelReportsDisconnected) {
    ASSERT_EQ(start(), QString());
    coreExits("tun device lost");
    EXPECT_EQ(m_exits, std::vector<QString>{QStringLiteral("tun device lost")});
    EXPECT_EQ(m_statusAtExit, std::vector<S>{S::connected});
    EXPECT_EQ(m_events.back(), S::disconnected);
}

TEST_F(CoreTunnelTest, NoWorkerThreadOutlivesItsCore) {
    ASSERT_EQ(start(), QString());
    EXPECT_EQ(workerThreads(), 1);
    coreExits("gone");
    EXPECT_TRUE(processEventsUntil([&] { return workerThreads() == 0; })) << workerThreads();
    ASSERT_EQ(start(), QString());  // a new worker for the next start
    EXPECT_EQ(workerThreads(), 1);
    EXPECT_EQ(stop(), QString());
    EXPECT_TRUE(processEventsUntil([&] { return workerThreads() == 0; })) << workerThreads();
}

TEST_F(CoreTunnelTest, RetriedStopGoesToTheSameWorker) {
    ASSERT_EQ(start(), QString());
    FakeCore::script([](auto& s) { s.stopError = "busy"; });
    EXPECT_EQ(stop(), QStringLiteral("busy"));
    FakeCore::script([](auto& s) { s.stopError.clear(); });
    EXPECT_EQ(stop(), QString());
    EXPECT_EQ(FakeCore::calls(kStopExport), 2);
    EXPECT_EQ(FakeCore::calls(kStartExport), 1);
}

TEST_F(CoreTunnelTest, NewListenerGetsTheCurrentStatusFirst) {
    ASSERT_EQ(start(), QString());
    std::vector<S> seen;
    auto late = m_tunnel->statusStream().subscribe([&](const CoreStatusEvent& e) { seen.push_back(e.status); });
    drainEvents();
    EXPECT_EQ(seen, std::vector<S>{S::connected});
}

} // namespace
} // namespace core
