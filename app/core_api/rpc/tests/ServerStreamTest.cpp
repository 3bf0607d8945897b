/*
 * Runs server-streaming calls against a scripted core and checks how a stream ends: normally, with
 * an error status, on bytes that do not decode, by cancel, or by destruction. Each test scripts a
 * path first, then makes the call, and turns the event loop until a condition holds. A script
 * gives the encoded messages, the final status and, when its last value is true, keeps the call
 * open on the server after those messages, so that the test decides when it ends.
 */
#include "RpcFixture.h"
#include "TestSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace core_api::testing {
namespace {

const std::string kMonitorServer = "/x.api.Api/MonitorServer";

// The second value is 2^40, which does not fit in 32 bits, so a count narrowed on the way would
// show.
x::api::MonitorServerResponse sample(std::uint32_t cpu) {
    x::api::MonitorServerResponse message;
    message.set_cpu(cpu);
    message.set_netinusage(std::uint64_t{1} << 40);
    return message;
}

// Numbering starts at 1: the message at index i carries i + 1, so a lost, repeated or swapped
// message shows, and a default message with 0 cannot pass for the first.
std::vector<std::string> samples(std::uint32_t count) {
    std::vector<std::string> encoded;
    for (std::uint32_t i = 0; i < count; ++i) encoded.push_back(sample(i + 1).SerializeAsString());
    return encoded;
}

bool waitUntil(const std::function<bool()>& condition) {
    return engine::testing::processEventsUntil(condition);
}

struct StreamLength {
    const char* name;
    std::uint32_t count;
};

class StreamDelivers : public RpcFixture, public ::testing::WithParamInterface<StreamLength> {};

TEST_P(StreamDelivers, EveryMessageInOrderThenTheEnd) {
    const std::uint32_t count = GetParam().count;
    core().script(kMonitorServer, {samples(count), grpc::Status::OK});

    auto call = api().monitorServer({});
    Collected<x::api::MonitorServerResponse> got;
    auto subscription = collect(call.messages(), got);
    ASSERT_TRUE(waitUntil([&] { return got.ended(); }));

    EXPECT_TRUE(got.done);
    EXPECT_FALSE(got.error);
    ASSERT_EQ(got.values.size(), count);
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(got.values[i].cpu(), i + 1);
        EXPECT_EQ(got.values[i].netinusage(), std::uint64_t{1} << 40);
    }
}

// Length 0 covers a stream whose end comes with no message before it.
INSTANTIATE_TEST_SUITE_P(Lengths, StreamDelivers,
                         ::testing::Values(StreamLength{"none", 0}, StreamLength{"one", 1},
                                           StreamLength{"many", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RpcFixture, StreamErrorMidwayComesAfterTheMessagesBeforeIt) {
    core().script(kMonitorServer, {samples(3), grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                                            "ssh session lost")});

    auto call = api().monitorServer({});
    Collected<x::api::MonitorServerResponse> got;
    auto subscription = collect(call.messages(), got);
    ASSERT_TRUE(waitUntil([&] { return got.ended(); }));

    // The error must not swallow messages that were sent before it, and it excludes a normal end:
    // done stays false.
    EXPECT_EQ(got.values.size(), 3u);
    EXPECT_FALSE(got.done);
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->text(), "ssh session lost");
    EXPECT_EQ(got.error->code(), static_cast<int>(grpc::StatusCode::RESOURCE_EXHAUSTED));
}

TEST_F(RpcFixture, UndecodableMessageEndsTheStreamWithAnError) {
    auto replies = samples(2);
    // 0x08 opens field 1 as a varint, but no value byte follows. It sits between two good
    // messages, so exactly one value must arrive: the first is delivered, the third is not.
    replies.insert(replies.begin() + 1, std::string("\x08", 1));  // a varint cut short
    // Held open, so the cancel counted at the end has to come from the client and not from the
    // server finishing.
    core().script(kMonitorServer, {replies, grpc::Status::OK, true});

    auto call = api().monitorServer({});
    Collected<x::api::MonitorServerResponse> got;
    auto subscription = collect(call.messages(), got);
    ASSERT_TRUE(waitUntil([&] { return got.ended(); }));

    ASSERT_EQ(got.values.size(), 1u);
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->code(), static_cast<int>(grpc::StatusCode::INTERNAL));
    // The client stopped the call rather than reading on.
    EXPECT_TRUE(waitUntil([&] { return core().cancelledCalls() == 1; }));
}

TEST_F(RpcFixture, CancelEndsTheCallOnTheServerAndTheStreamQuietly) {
    core().script("/x.clientgrpc.ClientService/UserLogStream",
                  {{x::userlogger::UserLogMessage().SerializeAsString()}, grpc::Status::OK, true});

    auto call = service().userLogStream({});
    Collected<x::userlogger::UserLogMessage> got;
    auto subscription = collect(call.messages(), got);
    // Both conditions matter: the message has arrived and the server still holds the call, so the
    // cancel hits a call that is really open.
    ASSERT_TRUE(waitUntil([&] { return got.values.size() == 1 && core().heldCalls() == 1; }));

    call.cancel();
    ASSERT_TRUE(waitUntil([&] { return got.ended() && core().cancelledCalls() == 1; }));
    // A cancel by the caller counts as a normal end, not as a CANCELLED error.
    EXPECT_TRUE(got.done);
    EXPECT_FALSE(got.error);
    EXPECT_EQ(core().heldCalls(), 0);
}

TEST_F(RpcFixture, DestroyingTheStreamCancelsTheCall) {
    core().script("/x.clientgrpc.ClientService/Communicate", {{}, grpc::Status::OK, true});

    // Kept in an optional so that the test can destroy the stream at a chosen moment.
    std::optional<ServerStream<x::clientgrpc::CommunicateMessage>> call = service().communicate({});
    ASSERT_TRUE(waitUntil([&] { return core().heldCalls() == 1; }));

    call.reset();
    EXPECT_TRUE(waitUntil([&] { return core().cancelledCalls() == 1; }));
}

} // namespace
} // namespace core_api::testing
