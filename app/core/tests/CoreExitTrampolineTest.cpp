#include "CoreExitTrampoline.h"

#include "CoreWorkerQueue.h"
#include "FakeCoreLibrary.h"
#include "NativeText.h"

#include <gtest/gtest.h>

#include <thread>

namespace core {
namespace {

using testing::FakeCore;
using testing::FakeCoreLibrary;

// What reached the queue before the marker: the exit calls pushed so far.
std::vector<CoreExitCall> drain(CoreWorkerQueue& queue) {
    queue.push(ShutdownWorker{});
    std::vector<CoreExitCall> calls;
    for (;;) {
        CoreWorkerRequest request = queue.pop();
        if (std::holds_alternative<ShutdownWorker>(request)) return calls;
        calls.push_back(std::get<CoreExitCall>(request));
    }
}

class CoreExitTrampolineTest : public ::testing::Test {
protected:
    void SetUp() override { FakeCore::reset(); }
    void TearDown() override {
        CoreExitTrampoline::close(CoreExitTrampoline::openGeneration());
        EXPECT_EQ(FakeCore::outstandingAllocations(), 0);
        EXPECT_EQ(FakeCore::badFrees(), 0);
    }

    CoreFreeStringFn freeString() {
        return reinterpret_cast<CoreFreeStringFn>(m_library.symbol(kFreeStringExport));
    }

    FakeCoreLibrary m_library;
};

TEST_F(CoreExitTrampolineTest, CallFromAForeignThreadReachesTheOpenGenerationAndFreesTheText) {
    auto queue = std::make_shared<CoreWorkerQueue>();
    const std::uint64_t generation = CoreExitTrampoline::install(queue, freeString());
    FakeCore::callExit(CoreExitTrampoline::callback(), "core crashed");

    const auto calls = drain(*queue);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].generation, generation);
    EXPECT_EQ(calls[0].text, QStringLiteral("core crashed"));
}

TEST_F(CoreExitTrampolineTest, EachInstallOpensANewGenerationAndReplacesTheReceiver) {
    auto first = std::make_shared<CoreWorkerQueue>();
    auto second = std::make_shared<CoreWorkerQueue>();
    const std::uint64_t one = CoreExitTrampoline::install(first, freeString());
    const std::uint64_t two = CoreExitTrampoline::install(second, freeString());
    EXPECT_GT(two, one);

    CoreExitTrampoline::close(one);  // closing a replaced generation leaves the new one open
    EXPECT_EQ(CoreExitTrampoline::openGeneration(), two);
    FakeCore::callExit(CoreExitTrampoline::callback(), "bye");

    EXPECT_TRUE(drain(*first).empty());
    const auto calls = drain(*second);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].generation, two);
}

TEST_F(CoreExitTrampolineTest, LateCallsOnlyGiveTheirTextBack) {
    struct Case {
        const char* name;
        bool closeFirst;
        bool dropQueue;
    };
    for (const Case& c : {Case{"after close", true, false}, Case{"after the worker is gone", false, true}}) {
        SCOPED_TRACE(c.name);
        auto queue = std::make_shared<CoreWorkerQueue>();
        const std::uint64_t generation = CoreExitTrampoline::install(queue, freeString());
        if (c.closeFirst) CoreExitTrampoline::close(generation);
        std::weak_ptr<CoreWorkerQueue> weak = queue;
        if (c.dropQueue) queue.reset();

        FakeCore::callExit(CoreExitTrampoline::callback(), "late");

        EXPECT_EQ(FakeCore::outstandingAllocations(), 0);
        if (auto alive = weak.lock()) {
            EXPECT_TRUE(drain(*alive).empty());
        }
    }
}

TEST_F(CoreExitTrampolineTest, NullTextIsReportedAndNothingIsFreed) {
    auto queue = std::make_shared<CoreWorkerQueue>();
    CoreExitTrampoline::install(queue, freeString());
    std::thread([] { CoreExitTrampoline::callback()(nullptr); }).join();

    const auto calls = drain(*queue);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, QString::fromLatin1(kNoStatusText));
    EXPECT_EQ(FakeCore::badFrees(), 0);
}

} // namespace
} // namespace core
