#include "channels/InProcessMessenger.h"
#include "channels/MethodChannel.h"

#include "AppError.h"
#include "RunTask.h"

#include <gtest/gtest.h>

using engine::AppError;
using namespace engine::channels;

namespace {

QByteArray wire(const char* text) { return QByteArray::fromHex(text); }

TEST(StandardMethodCodec, WritesCallsAndEnvelopesAsTheToolkitDoes) {
    const StandardMethodCodec codec;
    const QByteArray call = wire("0712") + "getPlatformVersion" + wire("00");
    EXPECT_EQ(codec.encodeMethodCall({"getPlatformVersion", Value()}).toHex(' '), call.toHex(' '));
    EXPECT_EQ(codec.decodeMethodCall(call), (MethodCall{"getPlatformVersion", Value()}));

    const QByteArray success = wire("000707") + "Linux 6";
    EXPECT_EQ(codec.encodeReply(Value("Linux 6"))->toHex(' '), success.toHex(' '));
    EXPECT_EQ(std::get<Value>(codec.decodeReply(success)), Value("Linux 6"));

    // A double is aligned from the start of the envelope, its mark byte included.
    const QByteArray aligned = wire("0006000000000000") + wire("000000000000F83F");
    EXPECT_EQ(codec.encodeReply(Value(1.5))->toHex(' '), aligned.toHex(' '));
    EXPECT_EQ(std::get<Value>(codec.decodeReply(aligned)), Value(1.5));

    const QByteArray error = wire("010704") + "busy" + wire("0703") + "try" + wire("00");
    EXPECT_EQ(codec.encodeReply(ChannelError("busy", QString("try")))->toHex(' '), error.toHex(' '));
    const ChannelError decoded = std::get<ChannelError>(codec.decodeReply(error));
    EXPECT_EQ(decoded.code(), "busy");
    EXPECT_EQ(decoded.message(), QString("try"));
    EXPECT_TRUE(decoded.details().isNull());

    EXPECT_EQ(codec.encodeReply(NotImplemented{}), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<NotImplemented>(codec.decodeReply(std::nullopt)));
    EXPECT_TRUE(std::holds_alternative<NotImplemented>(codec.decodeReply(QByteArray())));
}

TEST(StandardMethodCodec, RejectsWhatIsNeitherACallNorAReply) {
    const StandardMethodCodec codec;
    struct Case {
        const char* name;
        std::function<void()> decode;
    };
    const std::vector<Case> cases = {
        {"call without message", [&] { codec.decodeMethodCall(std::nullopt); }},
        {"call name not a text", [&] { codec.decodeMethodCall(wire("0300000000" "00")); }},
        {"call with a third value", [&] { codec.decodeMethodCall(wire("070161" "00" "00")); }},
        {"call cut short", [&] { codec.decodeMethodCall(wire("071261")); }},
        {"success without its result", [&] { codec.decodeReply(wire("00")); }},
        {"unknown envelope", [&] { codec.decodeReply(wire("02" "00")); }},
        {"error code not a text", [&] { codec.decodeReply(wire("01" "0301000000" "00" "00")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.decode(), AppError);
    }
}

class MethodChannelTest : public ::testing::Test {
protected:
    MethodReply call(const QString& method, Value arguments = Value()) {
        return engine::testing::runTask(caller.invokeMethod(method, std::move(arguments)));
    }

    InProcessMessenger messenger;
    MethodChannel caller{messenger, QStringLiteral("tools")};
};

TEST_F(MethodChannelTest, EachAnswerReachesTheCaller) {
    MethodChannel server(messenger, QStringLiteral("tools"));
    server.setMethodCallHandler([](const MethodCall& call, MethodResult& result) {
        if (call.method == "echo") result.success(call.arguments);
        if (call.method == "fail") result.error("broken", QString("it broke"), Value(7));
        if (call.method == "other") result.notImplemented();
        // "silent" gives no answer at all.
    });
    EXPECT_EQ(std::get<Value>(call("echo", ValueList{1, "two"})), Value(ValueList{1, "two"}));
    const ChannelError error = std::get<ChannelError>(call("fail"));
    EXPECT_EQ(error.code(), "broken");
    EXPECT_EQ(error.text(), "it broke");
    EXPECT_EQ(error.details(), Value(7));
    EXPECT_TRUE(std::holds_alternative<NotImplemented>(call("other")));
    EXPECT_TRUE(std::holds_alternative<NotImplemented>(call("silent")));
}

TEST_F(MethodChannelTest, AChannelThatGoesStopsServing) {
    {
        MethodChannel server(messenger, QStringLiteral("tools"));
        server.setMethodCallHandler([](const MethodCall&, MethodResult& result) { result.success(true); });
        EXPECT_EQ(std::get<Value>(call("any")), Value(true));
    }
    EXPECT_FALSE(messenger.hasHandler(QStringLiteral("tools")));
    EXPECT_TRUE(std::holds_alternative<NotImplemented>(call("any")));
}

TEST(MethodResult, AnswersOnlyOnce) {
    MethodResult result;
    result.success(1);
    EXPECT_THROW(result.notImplemented(), AppError);
    EXPECT_EQ(std::get<Value>(result.take()), Value(1));
}

} // namespace
