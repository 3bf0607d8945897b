/*
 * Runs unary calls over a real channel to a scripted core and checks what the caller gets: the
 * decoded reply, or an error with the gRPC code and text. Each test scripts the path before it
 * calls. runTask or errorOf drives a call to its end where nothing else has to happen meanwhile;
 * tests that act during a call start it, turn the event loop until the server holds it, and only
 * then release or stop it.
 */
#include "RpcFixture.h"
#include "TestSupport.h"

#include "Detach.h"
#include "Executor.h"
#include "RunTask.h"

#include <google/protobuf/unknown_field_set.h>

#include <QCoroTask>

#include <chrono>
#include <string>

namespace core_api::testing {
namespace {

using namespace std::chrono_literals;

const std::string kHandlerUsable = "/x.api.Api/HandlerUsable";

// The name becomes the suffix of the test's name, where GoogleTest allows only letters, digits and
// underscores.
struct StatusCase {
    const char* name;
    grpc::StatusCode code;
    std::string message;
};

class ErrorStatus : public RpcFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ErrorStatus, PassesThroughWithCodeAndMessage) {
    // No reply bytes, only the status, so the error can be built from nothing but the code and
    // message.
    core().script(kHandlerUsable, {{}, grpc::Status(GetParam().code, GetParam().message)});

    const auto error = errorOf(api().handlerUsable({}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QString::fromStdString(GetParam().message));
    EXPECT_EQ(error->code(), static_cast<int>(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ErrorStatus,
    ::testing::Values(StatusCase{"not_found", grpc::StatusCode::NOT_FOUND, "no such node"},
                      StatusCase{"internal_utf8", grpc::StatusCode::INTERNAL, "节点 3 不可用"},
                      StatusCase{"unavailable", grpc::StatusCode::UNAVAILABLE, "core stopped"}),
    [](const auto& info) { return std::string(info.param.name); });

// The thread is checked after the co_await, so the answer tells where the coroutine was resumed,
// not where it was started.
QCoro::Task<bool> resumedOnUiThread(ApiClient& api) {
    co_await api.defaultNICHasGlobalV6({});
    co_return engine::isUiThread();
}

TEST_F(RpcFixture, UnaryCallResumesOnTheUiThread) {
    x::api::DefaultNICHasGlobalV6Response reply;
    reply.set_hasglobalv6(true);
    core().script("/x.api.Api/DefaultNICHasGlobalV6", {{reply.SerializeAsString()}});

    EXPECT_TRUE(engine::testing::runTask(resumedOnUiThread(api())));
    // An empty request travels as an empty payload.
    ASSERT_EQ(core().calls().size(), 1u);
    EXPECT_TRUE(core().calls()[0].request.empty());
}

TEST_F(RpcFixture, ReplyWithUnknownFieldsKeepsThem) {
    // ping = 7, then field 9 (varint 1), which HandlerUsableResponse does not declare.
    core().script(kHandlerUsable, {{std::string("\x08\x07\x48\x01", 4)}});

    // The key 0x48 is 9 * 8 + 0: field 9, wire type varint. Parsing keeps it among the unknown
    // fields, and encoding the reply again must give the same four bytes.
    const auto reply = engine::testing::runTask(api().handlerUsable({}));
    EXPECT_EQ(reply.ping(), 7);
    const auto& unknown = reply.GetReflection()->GetUnknownFields(reply);
    ASSERT_EQ(unknown.field_count(), 1);
    EXPECT_EQ(unknown.field(0).number(), 9);
    EXPECT_EQ(reply.SerializeAsString(), std::string("\x08\x07\x48\x01", 4));
}

TEST_F(RpcFixture, UndecodableReplyFailsTheCall) {
    // A length-delimited record that claims more bytes than follow.
    core().script(kHandlerUsable, {{std::string("\x12\x10xy", 4)}});

    // 0x12 is field 2, length-delimited, and 0x10 promises 16 bytes where only the two of "xy"
    // follow. The server's status is OK, so INTERNAL comes from the client's decoding.
    const auto error = errorOf(api().handlerUsable({}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), static_cast<int>(grpc::StatusCode::INTERNAL));
}

TEST_F(RpcFixture, ReplyAboveGrpcsDefaultLimitArrives) {
    x::api::DownloadResponse reply;
    // 20 MiB, while gRPC refuses received messages above 4 MiB unless the channel raises the
    // limit.
    reply.set_data(std::string(20 * 1024 * 1024, 'd'));
    core().script("/x.api.Api/Download", {{reply.SerializeAsString()}});

    const auto received = engine::testing::runTask(api().download({}));
    EXPECT_EQ(received.data().size(), reply.data().size());
}

// The failed lines come back in a container of their own and the other fields in summary, so both
// parts are checked against the one reply that was sent.
TEST_F(RpcFixture, UpdateReplyOfManyFailedLinesArrivesWholeOverTheChannel) {
    x::api::UpdateSubscriptionResponse reply;
    reply.set_success(1);
    reply.set_fail(1);
    (*reply.mutable_errorreasons())["https://a.example/s"] = "HTTP 404";
    // Every third line has a non-ASCII prefix, so long runs mix plain and multi-byte text.
    for (int i = 0; i < 200'000; ++i) reply.add_failednodes(i % 3 == 0 ? "节点 " + std::to_string(i) : std::to_string(i));
    core().script("/x.api.Api/UpdateSubscription", {{reply.SerializeAsString()}});

    const auto received = engine::testing::runTask(api().updateSubscription({}));
    ASSERT_EQ(received.failedNodes.size(), 200'000);
    // Both ends and the middle, and both kinds of line: 0 and 99'999 are divisible by 3 and carry
    // the prefix, 1 and 199'999 do not.
    for (int i : {0, 1, 99'999, 199'999})
        EXPECT_EQ(received.failedNodes.at(i), QString::fromStdString(reply.failednodes(i)));
    // The lines must not stay in the summary as well, where they would be held twice.
    EXPECT_EQ(received.summary.failednodes_size(), 0);
    EXPECT_EQ(received.summary.success(), 1);
    EXPECT_EQ(received.summary.errorreasons().at("https://a.example/s"), "HTTP 404");
}

TEST_F(RpcFixture, UndecodableUpdateReplyFailsTheCall) {
    // A failed line that claims more bytes than follow.
    core().script("/x.api.Api/UpdateSubscription", {{std::string("\x08\x01\x32\x10xy", 6)}});

    // 0x08 0x01 is a good first field; 0x32 is field 6, length-delimited, and claims 16 bytes with
    // two left. A valid start must not let a half-read reply through.
    const auto error = errorOf(api().updateSubscription({}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), static_cast<int>(grpc::StatusCode::INTERNAL));
}

// Sets the flag only if the call succeeds, since an error leaves at the co_await. The flag is held
// by reference and must outlive the call.
template <typename T>
QCoro::Task<> markDone(QCoro::Task<T> call, bool& done) {
    co_await std::move(call);
    done = true;
}

TEST_F(RpcFixture, SeveralCallsAndStreamsInFlightOnOneChannel) {
    // An empty string is a valid reply with every field at its default; holding the calls keeps
    // them from completing.
    for (const char* path :
         {"/x.api.Api/GeoIP", "/x.api.Api/Decode", "/x.clientgrpc.ClientService/SwitchFakeDns"})
        core().script(path, {{std::string()}, grpc::Status::OK, true});
    x::api::SpeedTestResponse result;
    result.set_tag("12");
    core().script("/x.api.Api/SpeedTest", {{result.SerializeAsString()}, grpc::Status::OK, true});
    core().script("/x.clientgrpc.ClientService/Communicate", {{}, grpc::Status::OK, true});

    bool geoIpDone = false, decodeDone = false, fakeDnsDone = false;
    auto geoIp = markDone(api().geoIP({}), geoIpDone);
    auto decode = markDone(api().decode({}), decodeDone);
    auto fakeDns = markDone(service().switchFakeDns({}), fakeDnsDone);
    auto speed = api().speedTest({});
    auto notices = service().communicate({});
    Collected<x::api::SpeedTestResponse> speeds;
    Collected<x::clientgrpc::CommunicateMessage> notes;
    auto speedSubscription = collect(speed.messages(), speeds);
    auto noteSubscription = collect(notices.messages(), notes);

    // All five are open on the server at the same time.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return core().heldCalls() == 5; }));
    // A stream hands over its message while the call is still held, whereas the unary calls wait
    // for the end, as the next check shows.
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return speeds.values.size() == 1; }));
    EXPECT_FALSE(geoIpDone || decodeDone || fakeDnsDone || speeds.ended() || notes.ended());

    // Lets all five finish with their scripted OK status.
    core().releaseHeld();
    EXPECT_TRUE(engine::testing::processEventsUntil(
        [&] { return geoIpDone && decodeDone && fakeDnsDone && speeds.done && notes.done; }));
    EXPECT_EQ(speeds.values.at(0).tag(), "12");
}

class ShortDeadlines : public RpcFixture {
protected:
    // Static, because it runs as an argument of the base constructor, before this object is
    // complete. Deadlines not set here keep their defaults.
    static ApiDeadlines shortened() {
        ApiDeadlines deadlines;
        deadlines.handlerUsable = 300ms;
        deadlines.deploy = 300ms;
        return deadlines;
    }
    ShortDeadlines() : RpcFixture(shortened()) {}
};

// A deployment that never answers ends at its deadline, or at once when the user stops it.
TEST_F(RpcFixture, ADeploymentStopsAtItsDeadlineOrWhenStopped) {
    const std::string deploy = "/x.api.Api/Deploy";
    core().script(deploy, {{}, grpc::Status::OK, true});
    std::stop_source stop;
    std::optional<engine::AppError> error;
    bool done = false;
    // The coroutine reaches its captures through this lambda object, so the lambda is a named
    // local that outlives it and not a temporary.
    const auto wait = [&]() -> QCoro::Task<> {
        error = co_await failureOf(api().deploy({}, stop.get_token()));
        done = true;
    };
    // Started without waiting, so that the test body can go on and request the stop.
    engine::detach(wait(), QStringLiteral("deploy"));
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return core().heldCalls() == 1; }));
    EXPECT_FALSE(done);
    stop.request_stop();
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), static_cast<int>(grpc::StatusCode::CANCELLED));
    // The server notices the end later than the client does, hence the wait rather than a direct
    // check.
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return core().heldCalls() == 0; }));
}

TEST_F(ShortDeadlines, ADeploymentThatNeverAnswersEndsAtItsDeadline) {
    core().script("/x.api.Api/Deploy", {{}, grpc::Status::OK, true});
    // The server stays silent, so this takes about the 300 ms set in ShortDeadlines.
    const auto error = errorOf(api().deploy({}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), static_cast<int>(grpc::StatusCode::DEADLINE_EXCEEDED));
}

TEST_F(ShortDeadlines, CallPastItsDeadlineFailsAndIsCancelled) {
    core().script(kHandlerUsable, {{}, grpc::Status::OK, true});

    const auto error = errorOf(api().handlerUsable({}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), static_cast<int>(grpc::StatusCode::DEADLINE_EXCEEDED));
    // The deadline must also free the call on the server, not just stop the client from waiting.
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return core().heldCalls() == 0; }));
}

} // namespace
} // namespace core_api::testing
