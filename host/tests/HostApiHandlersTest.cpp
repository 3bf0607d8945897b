/*
 * Drives the host side of a small request/reply API over one real in-process messenger and
 * compares what comes back, decoded or as raw bytes, with what a recording guard and a settable
 * rights check saw. Hand-made requests go through `ask`, which reaches malformed messages the
 * typed client would not send, while the last tests use the client itself. A success is a list of
 * one item and a failure a list of three: a text, a second text and null. The fixture's members
 * hold references to one another, so their declaration order matters.
 */
#include "HostApiHandlers.h"
#include "WindowsHostApiImpl.h"

#include "HostApiCall.h"
#include "WindowsHostApi.h"

#include "channels/ChannelError.h"
#include "channels/InProcessMessenger.h"
#include "fakes/FakeAdminRights.h"
#include "fakes/RecordingDnsGuard.h"

#include "RunTask.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine::channels {
// Failures show the value, not its bytes.
void PrintTo(const Value& value, std::ostream* os) { *os << describe(value).toStdString(); }
} // namespace engine::channels

using namespace engine::channels;
using engine::testing::failureOf;
using engine::testing::runTask;

namespace {

// `fromHex` skips characters that are not hex digits instead of failing, so a typing slip here
// changes the message silently.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The two ends of one process: the program's handlers over a recording guard, and the
// application's client, on one real messenger.
class HostApiHandlersTest : public ::testing::Test {
protected:
    // The reply to raw request bytes, decoded; a reply that never came fails the test.
    Value ask(const char* method, BinaryMessenger::Message request) {
        // No suffix is given, so the request goes to the channel the fixture's own `handlers`
        // serve.
        const BinaryMessenger::Message reply = runTask(messenger.send(hostapi::WindowsHostApi::channelName(method), request));
        // An EXPECT, since a function that returns a value cannot use ASSERT. The null Value
        // returned instead of a reply then fails the caller's comparison as well.
        EXPECT_TRUE(reply.has_value()) << method << " left unanswered";
        return reply ? host::hostApiCodec().decode(*reply) : Value();
    }
    // Encodes with the client's codec while `ask` decodes with the host's, so the two have to
    // agree for these tests to pass.
    Value askDisable(Value request) { return ask("disableDNS", hostapi::hostApiCodec().encodeMessage(request)); }

    // The ASSERTs guard the indexing below them, but they leave only this helper: the calling test
    // goes on with its next case.
    static void expectRefused(const Value& reply) {
        const auto* items = reply.as<ValueList>();
        ASSERT_TRUE(items) << describe(reply).toStdString();
        ASSERT_EQ(items->size(), 3u) << describe(reply).toStdString();
        EXPECT_TRUE((*items)[0].as<QString>() && !(*items)[0].as<QString>()->isEmpty());
        EXPECT_EQ((*items)[1], Value("Error"));
        EXPECT_TRUE((*items)[2].isNull());
    }

    // The order is needed: the handlers and the client are built on the messenger, and `api` on
    // the guard and the rights. Destruction runs backwards, so the handlers go before the
    // messenger and the implementation they refer to.
    InProcessMessenger messenger;
    platform::fakes::RecordingDnsGuard guard;
    platform::fakes::FakeAdminRights rights;
    host::WindowsHostApiImpl api{guard, rights};
    host::HostApiHandlers handlers{messenger, api};
    hostapi::WindowsHostApi client{messenger};
};

TEST_F(HostApiHandlersTest, DisableDnsTakesAnIndexInEitherWidthUpTo32BitsUnsigned) {
    struct Case {
        const char* name;
        BinaryMessenger::Message request;
        qint64 index;
    };
    // The first two requests differ in the tag before the number and in its width, with the low
    // byte first. 4294967295 is 2^32 - 1, above the signed 32-bit maximum of 2147483647, so it
    // fits the index range but not a 32-bit signed integer.
    const Case cases[] = {
        {"seven as the application sends it, 64 bits", hex("0c01040700000000000000"), 7},
        {"seven in 32 bits", hex("0c010307000000"), 7},
        {"the largest index, which needs 64 bits", host::hostApiCodec().encodeMessage(Value(ValueList{Value(4294967295LL)})), 4294967295LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The guard is shared by the cases, so without this the second case would see two calls.
        guard.calls.clear();
        EXPECT_EQ(ask("disableDNS", c.request), Value(ValueList{Value()}));
        EXPECT_EQ(guard.calls, QStringList{QStringLiteral("disableDNS(%1)").arg(c.index)});
    }
}

TEST_F(HostApiHandlersTest, DisableDnsRefusesEveryOtherRequestWithoutCallingTheGuard) {
    // A null index has a wording of its own that is pinned exactly. The refusals below need only
    // some text that is not empty.
    EXPECT_EQ(askDisable(Value(ValueList{Value()})),
              Value(ValueList{Value("index_arg unexpectedly null."), Value("Error"), Value()}));
    struct Case {
        const char* name;
        BinaryMessenger::Message request;
    };
    const auto encoded = [](Value v) { return host::hostApiCodec().encodeMessage(v); };
    // The numeric cases stand just outside the range: 4294967296 is 2^32, one more than the
    // largest index accepted above. The last three are bytes that cannot be decoded, such as the
    // truncated one, which announces 64 bits and brings two bytes. They must still be answered,
    // not dropped.
    const Case cases[] = {
        {"no message", std::nullopt},
        {"not a list", encoded(Value(7))},
        {"empty list", encoded(Value(ValueList{}))},
        {"text index", encoded(Value(ValueList{Value("x")}))},
        {"just above 32 bits", encoded(Value(ValueList{Value(4294967296LL)}))},
        {"far above, 64 bits", encoded(Value(ValueList{Value(std::int64_t{1} << 62)}))},
        {"negative, 32 bits", hex("0c0103ffffffff")},
        {"negative, 64 bits", hex("0c0104ffffffffffffffff")},
        {"truncated", hex("0c01040700")},
        {"bad UTF-8", hex("0c010702c328")},
        {"unknown tag", hex("0c01c8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(ask("disableDNS", c.request));
    }
    // Checked once after all cases, with no clearing between them, so a call made by any one of
    // them shows here.
    EXPECT_TRUE(guard.calls.isEmpty()) << guard.calls.join(", ").toStdString();
    EXPECT_FALSE(guard.blockedOutside);
}

TEST_F(HostApiHandlersTest, AGuardFailureTravelsAsItsTextWithAnEmptyMessage) {
    guard.failNext = true;
    EXPECT_EQ(askDisable(Value(ValueList{Value(7)})), Value(ValueList{Value("FwpmFilterAdd0"), Value(""), Value()}));

    // The application reads it as a channel error whose text is the guard's.
    guard.failNext = true;
    // The reply's second item was empty above, yet `text()` gives the guard's words, so the client
    // must take them from the first item when the message is empty.
    const auto failure = failureOf(client.disableDNS(7));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->codeName(), "FwpmFilterAdd0");
    EXPECT_EQ(failure->text(), "FwpmFilterAdd0");
}

TEST_F(HostApiHandlersTest, UndoAndTheRightsCheckIgnoreTheirRequest) {
    // No message at all, and bytes that `disableDNS` refuses as undecodable: neither may matter to
    // a method without arguments.
    for (const auto& request : {BinaryMessenger::Message(), BinaryMessenger::Message(hex("0c01c8"))}) {
        EXPECT_EQ(ask("undoDisableDNS", request), Value(ValueList{Value()}));
        // The rights change between two requests on the same handlers, so the answer has to be
        // read anew for each request and not kept from the first.
        rights.elevated = true;
        EXPECT_EQ(ask("isRunningAsAdmin", request), Value(ValueList{Value(true)}));
        rights.elevated = false;
        EXPECT_EQ(ask("isRunningAsAdmin", request), Value(ValueList{Value(false)}));
    }
    EXPECT_EQ(guard.calls, (QStringList{"undoDisableDNS", "undoDisableDNS"}));
}

TEST_F(HostApiHandlersTest, RepliesGoOutInTheShortestIntegerWidth) {
    // Returns the bytes undecoded, because decoding would hide how a value was written: 7 is
    // accepted in two widths above.
    const auto reply = [&](const char* method, BinaryMessenger::Message request) {
        return runTask(messenger.send(hostapi::WindowsHostApi::channelName(method), std::move(request)));
    };
    rights.elevated = true;
    EXPECT_EQ(reply("isRunningAsAdmin", std::nullopt), hex("0c0101"));
    EXPECT_EQ(reply("disableDNS", hex("0c01040700000000000000")), hex("0c0100"));
}

TEST_F(HostApiHandlersTest, TheApplicationsClientRoundTripsEveryMethod) {
    runTask(client.disableDNS(9));
    // The state is read after each call, so an undo that did nothing would leave 9 here and fail
    // the next check.
    EXPECT_EQ(guard.blockedOutside, 9);
    runTask(client.undoDisableDNS());
    EXPECT_FALSE(guard.blockedOutside);
    rights.elevated = false;
    EXPECT_FALSE(runTask(client.isRunningAsAdmin()));
    rights.elevated = true;
    EXPECT_TRUE(runTask(client.isRunningAsAdmin()));
}

TEST_F(HostApiHandlersTest, GoneHandlersLeaveTheChannelsUnanswered) {
    {
        // The suffix gives this second set channel names of its own, so it neither replaces the
        // fixture's handlers nor takes them along when the block ends.
        host::HostApiHandlers other(messenger, api, QStringLiteral("second"));
        EXPECT_TRUE(messenger.hasHandler(hostapi::WindowsHostApi::channelName("disableDNS", QStringLiteral("second"))));
    }
    for (const char* method : {"disableDNS", "undoDisableDNS", "isRunningAsAdmin"})
        EXPECT_FALSE(messenger.hasHandler(hostapi::WindowsHostApi::channelName(method, QStringLiteral("second"))));
    EXPECT_TRUE(messenger.hasHandler(hostapi::WindowsHostApi::channelName("disableDNS")));
}

} // namespace
