#include "CoreWorker.h"

#include "CoreExitTrampoline.h"
#include "FakeCoreLibrary.h"
#include "NativeText.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

// The worker on its own thread, replies collected without the UI loop, so these run as they
// are under ThreadSanitizer.
namespace core {
namespace {

using namespace std::chrono_literals;
using testing::FakeCore;
using testing::FakeCoreLibraryLoader;

class ReplyRecorder {
public:
    CoreWorkerReplySink sink() {
        return [this](CoreWorkerReply reply) {
            {
                std::lock_guard lock(m_mutex);
                m_replies.push_back(std::move(reply));
            }
            m_changed.notify_all();
        };
    }

    // The first count replies; fails the test if they do not come.
    std::vector<CoreWorkerReply> waitFor(std::size_t count) {
        std::unique_lock lock(m_mutex);
        EXPECT_TRUE(m_changed.wait_for(lock, 10s, [&] { return m_replies.size() >= count; }))
            << "got " << m_replies.size() << " of " << count << " replies";
        return m_replies;
    }

    std::size_t count() {
        std::lock_guard lock(m_mutex);
        return m_replies.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CoreWorkerReply> m_replies;
};

// The reply as one line, for comparing whole sequences.
std::string describe(const CoreWorkerReply& reply) {
    if (std::holds_alternative<CoreWorkerReady>(reply)) return "ready";
    if (const auto* failed = std::get_if<CoreWorkerLoadFailed>(&reply))
        return "load failed: " + failed->error.toStdString();
    if (const auto* result = std::get_if<CoreWorkerResult>(&reply))
        return std::to_string(result->id) + (result->error ? " failed: " + result->error->toStdString() : " ok");
    return "exit: " + std::get<CoreExitNotice>(reply).text.toStdString();
}

std::vector<std::string> describe(const std::vector<CoreWorkerReply>& replies) {
    std::vector<std::string> lines;
    for (const auto& reply : replies) lines.push_back(describe(reply));
    return lines;
}

class CoreWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { FakeCore::reset(); }
    void TearDown() override {
        m_worker.reset();
        EXPECT_EQ(FakeCore::outstandingAllocations(), 0);
        EXPECT_EQ(FakeCore::badFrees(), 0);
    }

    void spawn() { m_worker = std::make_unique<CoreWorker>(m_loader, m_replies.sink()); }

    std::shared_ptr<const FakeCoreLibraryLoader> m_loader = std::make_shared<FakeCoreLibraryLoader>();
    ReplyRecorder m_replies;
    std::unique_ptr<CoreWorker> m_worker;
};

TEST_F(CoreWorkerTest, LoadFailureIsTheOnlyReplyAndEndsTheWorker) {
    FakeCore::script([](auto& s) { s.loadFails = true; });
    spawn();
    EXPECT_EQ(describe(m_replies.waitFor(1)),
              std::vector<std::string>{std::string("load failed: ") + testing::kFakeLoadError});
    m_worker->post(StartCoreRequest{0, "config"});
    m_worker.reset();  // the thread has ended: nothing waits
    EXPECT_EQ(m_replies.count(), 1u);
    EXPECT_EQ(FakeCore::calls(kStartExport), 0);
}

TEST_F(CoreWorkerTest, AnswersEveryNumberedRequestInOrder) {
    spawn();
    m_worker->post(StartCoreRequest{0, "first config"});
    m_worker->post(StopCoreRequest{1});
    m_worker->post(StartCoreRequest{2, "second config"});
    EXPECT_EQ(describe(m_replies.waitFor(4)), (std::vector<std::string>{"ready", "0 ok", "1 ok", "2 ok"}));
    EXPECT_EQ(FakeCore::lastStartConfig(), "second config");
}

TEST_F(CoreWorkerTest, FailuresAreAnsweredAndTheWorkerGoesOn) {
    spawn();
    FakeCore::script([](auto& s) { s.startError = "invalid config"; });
    m_worker->post(StartCoreRequest{0, "config"});
    m_replies.waitFor(2);
    FakeCore::script([](auto& s) {
        s.startError.clear();
        s.startReturnsNull = true;
    });
    m_worker->post(StartCoreRequest{1, "config"});
    m_replies.waitFor(3);
    FakeCore::script([](auto& s) {
        s.startReturnsNull = false;
        s.missingExports = {kStopExport};
    });
    m_worker->post(StopCoreRequest{2});
    m_replies.waitFor(4);
    FakeCore::script([](auto& s) {
        s.missingExports.clear();
        s.stopError = "stop refused";
    });
    m_worker->post(StopCoreRequest{3});

    EXPECT_EQ(describe(m_replies.waitFor(5)),
              (std::vector<std::string>{"ready", "0 failed: invalid config",
                                        std::string("1 failed: ") + kNoStatusText,
                                        "2 failed: /fake/libx.so: undefined symbol: Stop",
                                        "3 failed: stop refused"}));
}

TEST_F(CoreWorkerTest, ExitFromAForeignThreadIsReportedOnce) {
    spawn();
    m_worker->post(StartCoreRequest{0, "config"});
    m_replies.waitFor(2);
    FakeCore::triggerExit("tun device lost");
    EXPECT_EQ(describe(m_replies.waitFor(3)).back(), "exit: tun device lost");
    EXPECT_EQ(CoreExitTrampoline::openGeneration(), 0u);  // the callback is closed after one exit

    FakeCore::triggerExit("again");  // a second call of a closed callback is only freed
    m_worker->post(StopCoreRequest{1});
    EXPECT_EQ(describe(m_replies.waitFor(4)).back(), "1 ok");
    EXPECT_EQ(m_replies.count(), 4u);
}

TEST_F(CoreWorkerTest, ExitDuringStopBelongsToNoRunningCore) {
    spawn();
    m_worker->post(StartCoreRequest{0, "config"});
    FakeCore::script([](auto& s) { s.exitDuringStop = "stopped"; });
    m_worker->post(StopCoreRequest{1});
    m_worker->post(StartCoreRequest{2, "config"});
    // The exit queued while Stop ran belongs to the stopped start, not to the next one.
    EXPECT_EQ(describe(m_replies.waitFor(4)), (std::vector<std::string>{"ready", "0 ok", "1 ok", "2 ok"}));
    m_worker->post(StopCoreRequest{3});
    m_replies.waitFor(5);
    EXPECT_EQ(m_replies.count(), 5u);
}

TEST_F(CoreWorkerTest, ExitInsideStartFollowsTheStartAnswer) {
    FakeCore::script([](auto& s) { s.exitInsideStart = "died at once"; });
    spawn();
    m_worker->post(StartCoreRequest{0, "config"});
    EXPECT_EQ(describe(m_replies.waitFor(3)), (std::vector<std::string>{"ready", "0 ok", "exit: died at once"}));
}

TEST_F(CoreWorkerTest, ExitAfterShutdownReachesNobody) {
    spawn();
    m_worker->post(StartCoreRequest{0, "config"});
    m_replies.waitFor(2);
    const CoreOnExitFn onExit = FakeCore::storedOnExit();
    m_worker.reset();
    FakeCore::callExit(onExit, "late");
    EXPECT_EQ(m_replies.count(), 2u);
}

} // namespace
} // namespace core
