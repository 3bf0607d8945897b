#include "AppMessageApi.h"
#include "DefaultDnsBlock.h"
#include "HostApiCall.h"
#include "SystemProxyHostApi.h"
#include "SettingsStore.h"
#include "WindowsHostApi.h"

#include "AppError.h"
#include "SystemProxyChannels.h"
#include "SystemProxyPlugin.h"
#include "channels/ChannelError.h"
#include "channels/InProcessMessenger.h"
#include "fakes/FakeNetworkInterfaces.h"
#include "fakes/RecordingSystemProxy.h"

#include "RunTask.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace hostapi;
using namespace engine::channels;
using engine::testing::runTask;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The desktop program's end of one channel: records requests, answers a scripted reply.
struct ScriptedHost {
    ScriptedHost(InProcessMessenger& messenger, QString channel, BinaryMessenger::Message reply)
        : reply(std::move(reply)) {
        messenger.setMessageHandler(channel, [this](BinaryMessenger::Message m) -> QCoro::Task<BinaryMessenger::Message> {
            requests.push_back(m);
            co_return BinaryMessenger::Message(this->reply);  // a copy: co_return of an lvalue moves from it
        });
    }
    BinaryMessenger::Message reply;
    std::vector<BinaryMessenger::Message> requests;
};

QString windowsChannel(const char* method) { return WindowsHostApi::channelName(method); }

template <typename T>
ChannelError channelErrorOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const ChannelError& e) {
        return e;
    }
    ADD_FAILURE() << "no ChannelError";
    return ChannelError(QString());
}

class HostChannelsTest : public ::testing::Test {
protected:
    InProcessMessenger messenger;
    WindowsHostApi hostApi{messenger};
};

TEST_F(HostChannelsTest, ChannelNamesCarryPrefixApiAndMethod) {
    EXPECT_EQ(windowsChannel("disableDNS"), QStringLiteral("ombrix.channel.ombrix.WindowsHostApi.disableDNS"));
    EXPECT_EQ(notifyShutdownChannelName(), QStringLiteral("ombrix.channel.ombrix.AppMessageApi.notifyShutdown"));
    EXPECT_EQ(platform::system_proxy_channels::channelName(platform::system_proxy_channels::kSetMethod),
              QStringLiteral("ombrix.channel.system_proxy.SystemProxyHostApi.setSystemProxy"));
    EXPECT_EQ(WindowsHostApi::channelName("isRunningAsAdmin", QStringLiteral("two")),
              QStringLiteral("ombrix.channel.ombrix.WindowsHostApi.isRunningAsAdmin.two"));
}

TEST_F(HostChannelsTest, AnUnservedChannelNamesItselfInTheError) {
    const ChannelError e = channelErrorOf(hostApi.disableDNS(7));
    EXPECT_EQ(e.code(), QStringLiteral("channel-error"));
    EXPECT_EQ(e.message(), QStringLiteral("Unable to establish connection on channel: "
                                          "\"ombrix.channel.ombrix.WindowsHostApi.disableDNS\"."));
    EXPECT_TRUE(e.details().isNull());
}

TEST_F(HostChannelsTest, DisableDnsSendsOneInt64AndMethodsWithoutArgumentsSendNothing) {
    ScriptedHost disable(messenger, windowsChannel("disableDNS"), hex("0C0100"));
    ScriptedHost undo(messenger, windowsChannel("undoDisableDNS"), hex("0C00"));
    runTask(hostApi.disableDNS(7));
    runTask(hostApi.undoDisableDNS());
    ASSERT_EQ(disable.requests.size(), 1u);
    EXPECT_EQ(disable.requests[0], hex("0C010407000000000000 00"));
    ASSERT_EQ(undo.requests.size(), 1u);
    EXPECT_FALSE(undo.requests[0].has_value());
}

struct AdminReplyCase {
    const char* name;
    BinaryMessenger::Message reply;
    std::optional<bool> result;  // or the error below
    QString code;
    std::optional<QString> message;
    Value details;
};

void PrintTo(const AdminReplyCase& c, std::ostream* os) { *os << c.name; }

class AdminReplies : public HostChannelsTest, public ::testing::WithParamInterface<AdminReplyCase> {};

TEST_P(AdminReplies, AreReadAsResultOrChannelError) {
    const AdminReplyCase& c = GetParam();
    ScriptedHost host(messenger, windowsChannel("isRunningAsAdmin"), c.reply);
    if (c.result) {
        EXPECT_EQ(runTask(hostApi.isRunningAsAdmin()), *c.result);
    } else {
        const ChannelError e = channelErrorOf(hostApi.isRunningAsAdmin());
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.details(), c.details) << describe(e.details()).toStdString();
    }
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_FALSE(host.requests[0].has_value());
}

const QString kAdminChannel = QStringLiteral("\"ombrix.channel.ombrix.WindowsHostApi.isRunningAsAdmin\".");
const QString kMalformed = QStringLiteral("Malformed reply on channel: ") + kAdminChannel;
const QString kUnanswered = QStringLiteral("Unable to establish connection on channel: ") + kAdminChannel;
const QString kNullError = QStringLiteral("Host platform returned null value for non-null return value.");

INSTANTIATE_TEST_SUITE_P(
    All, AdminReplies,
    ::testing::Values(
        AdminReplyCase{"true", hex("0C0101"), true, {}, {}, {}},
        AdminReplyCase{"false", hex("0C0102"), false, {}, {}, {}},
        AdminReplyCase{"null", hex("0C0100"), {}, "null-error", kNullError, {}},
        AdminReplyCase{"empty_list", hex("0C00"), {}, "null-error", kNullError, {}},
        AdminReplyCase{"error_triple", StandardCodec().encode(ValueList{"E_FAIL", "denied", 5}), {}, "E_FAIL",
                       QStringLiteral("denied"), Value(5)},
        AdminReplyCase{"error_without_message", StandardCodec().encode(ValueList{"x", nullptr, nullptr}), {}, "x",
                       std::nullopt, {}},
        AdminReplyCase{"error_with_extra_item", StandardCodec().encode(ValueList{"c", "m", "d", 9}), {}, "c",
                       QStringLiteral("m"), Value("d")},
        AdminReplyCase{"two_items", StandardCodec().encode(ValueList{"c", "m"}), {}, "channel-error", kMalformed, {}},
        AdminReplyCase{"code_not_text", StandardCodec().encode(ValueList{1, "m", nullptr}), {}, "channel-error",
                       kMalformed, {}},
        AdminReplyCase{"result_not_bool", StandardCodec().encode(ValueList{"yes"}), {}, "channel-error", kMalformed, {}},
        AdminReplyCase{"undecodable", hex("0C05"), {}, "channel-error", kMalformed, {}},
        AdminReplyCase{"not_a_list", StandardCodec().encode(Value("true")), {}, "channel-error", kUnanswered, {}},
        AdminReplyCase{"no_reply", std::nullopt, {}, "channel-error", kUnanswered, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostChannelsTest, AThrowingHandlerLeavesTheCallUnanswered) {
    messenger.setMessageHandler(windowsChannel("undoDisableDNS"),
                                [](BinaryMessenger::Message) -> QCoro::Task<BinaryMessenger::Message> {
                                    throw engine::AppError(QStringLiteral("host crashed"));
                                    co_return std::nullopt;
                                });
    EXPECT_EQ(channelErrorOf(hostApi.undoDisableDNS()).code(), QStringLiteral("channel-error"));
}

TEST_F(HostChannelsTest, BlockDefaultDnsUsesTheFirstInterfaceOfThatName) {
    ScriptedHost host(messenger, windowsChannel("disableDNS"), hex("0C0100"));
    platform::fakes::FakeNetworkInterfaces interfaces;
    interfaces.interfaces = {{QStringLiteral("eth0"), 2}, {QStringLiteral("xtun"), 12}, {QStringLiteral("xtun"), 13}};
    DefaultDnsBlock dns(hostApi, interfaces);
    runTask(dns.blockDefaultDns(QStringLiteral("xtun")));
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(hostApiCodec().decodeMessage(host.requests[0]), Value(ValueList{12}));

    EXPECT_THROW(runTask(dns.blockDefaultDns(QStringLiteral("tun9"))), engine::AppError);
    EXPECT_EQ(host.requests.size(), 1u);
}

class SystemProxyChannelTest : public HostChannelsTest {
protected:
    platform::fakes::RecordingSystemProxy backend;
    platform::SystemProxyPlugin plugin{messenger, backend};
    SystemProxyHostApi client{messenger};
};

TEST_F(SystemProxyChannelTest, SettingsTravelAsTheirOwnTypeAndReachTheBackend) {
    const QByteArray bypass = "localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;"
                              "172.22.*;172.23.*;172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;"
                              "172.31.*;192.168.*";
    // Sees the bytes on their way to the plugin.
    struct Wiretap final : BinaryMessenger {
        explicit Wiretap(BinaryMessenger& inner) : inner(inner) {}
        QCoro::Task<Message> send(QString channel, Message message) override {
            sent.push_back(message);
            return inner.send(std::move(channel), std::move(message));
        }
        void setMessageHandler(const QString& channel, Handler handler) override {
            inner.setMessageHandler(channel, std::move(handler));
        }
        BinaryMessenger& inner;
        std::vector<Message> sent;
    } wiretap(messenger);
    SystemProxyHostApi tapped(wiretap);

    const platform::SystemProxySettings settings{QStringLiteral("127.0.0.1:1080"), std::nullopt,
                                                 QString::fromLatin1(bypass)};
    runTask(tapped.set(settings));
    runTask(tapped.remove());
    ASSERT_EQ(wiretap.sent.size(), 2u);
    EXPECT_EQ(wiretap.sent[0], hex("0C01810C03070E") + "127.0.0.1:1080" + hex("0007AE") + bypass);
    EXPECT_FALSE(wiretap.sent[1].has_value());
    EXPECT_EQ(backend.calls, (QStringList{"set 127.0.0.1:1080", "remove"}));
    EXPECT_FALSE(backend.current.has_value());
}

TEST_F(SystemProxyChannelTest, ABackendFailureArrivesAsItsChannelError) {
    backend.failNext = true;
    const ChannelError e = channelErrorOf(client.set({QStringLiteral("127.0.0.1:1"), {}, {}}));
    EXPECT_EQ(e.code(), QStringLiteral("proxy-refused"));
    EXPECT_EQ(e.message(), QStringLiteral("The proxy setting was refused"));
}

TEST_F(SystemProxyChannelTest, AMalformedRequestIsAnsweredWithAnError) {
    const QString channel = platform::system_proxy_channels::channelName(platform::system_proxy_channels::kSetMethod);
    const auto reply = runTask(messenger.send(channel, hostApiCodec().encodeMessage(ValueList{"x"})));
    ASSERT_TRUE(reply.has_value());
    const Value decoded = hostApiCodec().decode(*reply);
    const auto* items = decoded.as<ValueList>();
    ASSERT_TRUE(items && items->size() == 3) << describe(decoded).toStdString();
    EXPECT_EQ((*items)[1], Value("Error"));
    EXPECT_TRUE(backend.calls.isEmpty());
}

struct FakeCore final : ShutdownState {
    void setShuttingDown() override { shuttingDown = true; }
    bool systemProxySet() const override { return proxySet; }
    void clearSystemProxySet() override { proxySet = false; }
    bool shuttingDown = false;
    bool proxySet = false;
};

class NotifyShutdownTest : public HostChannelsTest {
protected:
    void SetUp() override { bindAppMessageApi(messenger, core, proxy, nullptr); }
    Value sendShutdown() {
        const auto reply = runTask(messenger.send(notifyShutdownChannelName(), std::nullopt));
        EXPECT_TRUE(reply.has_value());
        return reply ? hostApiCodec().decode(*reply) : Value();
    }
    FakeCore core;
    platform::fakes::RecordingSystemProxy proxy;
};

TEST_F(NotifyShutdownTest, RemovesTheProxyTheAppSetThenRepliesAnEmptyList) {
    core.proxySet = true;
    EXPECT_EQ(sendShutdown(), Value(ValueList{}));
    EXPECT_TRUE(core.shuttingDown);
    EXPECT_FALSE(core.proxySet);
    EXPECT_EQ(proxy.calls, QStringList{"remove"});
}

TEST_F(NotifyShutdownTest, LeavesAProxyItDidNotSet) {
    EXPECT_EQ(sendShutdown(), Value(ValueList{}));
    EXPECT_TRUE(core.shuttingDown);
    EXPECT_TRUE(proxy.calls.isEmpty());
}

TEST_F(NotifyShutdownTest, AFailedRemovalRepliesItsCodeMessageAndDetails) {
    core.proxySet = true;
    proxy.failNext = true;
    EXPECT_EQ(sendShutdown(), Value(ValueList{"proxy-refused", "The proxy setting was refused", nullptr}));
    EXPECT_TRUE(core.proxySet);
}

TEST(NotifyShutdown, WritesTheSettingsBeforeTheSessionEnds) {
    QTemporaryDir dir;
    settings::SettingsStore settings(dir.path());
    FakeCore core;
    platform::fakes::RecordingSystemProxy proxy;
    InProcessMessenger messenger;
    bindAppMessageApi(messenger, core, proxy, &settings);
    settings.setUpdateInterval(42);
    ASSERT_TRUE(runTask(messenger.send(notifyShutdownChannelName(), std::nullopt)).has_value());
    // Read before the deferred write could have run.
    EXPECT_EQ(settings::SettingsStore(dir.path()).updateInterval(), 42);
}

TEST(NotifyShutdown, AnyOtherFailureRepliesError) {
    struct ThrowingProxy final : platform::SystemProxy {
        QCoro::Task<> set(platform::SystemProxySettings) override { co_return; }
        QCoro::Task<> remove() override {
            throw engine::AppError(QStringLiteral("gsettings missing"));
            co_return;
        }
    } proxy;
    FakeCore core;
    core.proxySet = true;
    InProcessMessenger messenger;
    bindAppMessageApi(messenger, core, proxy, nullptr);
    const auto reply = runTask(messenger.send(notifyShutdownChannelName(), hex("00")));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(hostApiCodec().decode(*reply), Value(ValueList{"error", "gsettings missing", nullptr}));
}

} // namespace
