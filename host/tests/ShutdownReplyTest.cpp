/*
 * Checks what host::notifyShutdown writes to stdout and stderr for a success reply, an error reply
 * and no reply at all. printedFor builds a new in-process messenger for each case, so a handler
 * set for one case cannot answer the next. The notice runs to its end while both streams are
 * captured, so a line sent to the wrong stream shows up as well.
 */
#include "ShutdownNotice.h"

#include "AppMessageApi.h"

#include "channels/InProcessMessenger.h"
#include "channels/StandardCodec.h"

#include "RunTask.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine::channels;

namespace {

struct PrintedLines {
    std::string out;
    std::string err;
};

// What the program prints for the application's reply (none: nobody serves the channel).
PrintedLines printedFor(std::optional<Value> reply) {
    InProcessMessenger messenger;
    if (reply)
        messenger.setMessageHandler(hostapi::notifyShutdownChannelName(),
                                    [reply](BinaryMessenger::Message) -> QCoro::Task<BinaryMessenger::Message> {
                                        co_return StandardCodec().encodeMessage(*reply);
                                    });
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    engine::testing::runTask(host::notifyShutdown(messenger));
    PrintedLines lines;
    lines.out = ::testing::internal::GetCapturedStdout();
    lines.err = ::testing::internal::GetCapturedStderr();
    return lines;
}

TEST(ShutdownReply, EachReplyOfTheApplicationPrintsItsLine) {
    const PrintedLines succeeded = printedFor(Value(ValueList{}));
    EXPECT_EQ(succeeded.out, "Notify Shutdown succeeded!\n");
    EXPECT_EQ(succeeded.err, "");

    // The error reply is a list of three values, and just the second is printed: "proxy refused"
    // appears in the line, "error" does not.
    const PrintedLines failed = printedFor(Value(ValueList{Value("error"), Value("proxy refused"), Value()}));
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "Notify Shutdown failed: proxy refused\n");

    const PrintedLines unanswered = printedFor(std::nullopt);
    EXPECT_EQ(unanswered.out, "");
    EXPECT_EQ(unanswered.err, "Notify Shutdown failed: Unable to establish connection on channel: \"" +
                                  hostapi::notifyShutdownChannelName().toStdString() + "\".\n");
}

} // namespace
