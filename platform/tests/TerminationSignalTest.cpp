#include "linux/TerminationSignal.h"

#include "AppError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using platform::linux::TerminationSignal;

// What SIGTERM does when no watcher is installed.
void (*currentHandler())(int) {
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    return now.sa_handler;
}

TEST(TerminationSignal, ArrivesOnTheEventLoopAndGivesBackThePreviousHandler) {
    void (*const before)(int) = currentHandler();
    {
        TerminationSignal termination;
        int received = 0;
        QObject::connect(&termination, &TerminationSignal::received, [&] { ++received; });
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_EQ(received, 0);  // nothing runs inside the handler
        EXPECT_TRUE(engine::testing::processEventsUntil([&] { return received >= 1; }));
        EXPECT_THROW(TerminationSignal second, engine::AppError);
    }
    EXPECT_EQ(currentHandler(), before);
    TerminationSignal again;  // the slot is free once the first has gone
}

} // namespace
