#include "DesktopHostStub.h"

#include "AdminRights.h"
#include "DefaultDnsBlock.h"
#include "DnsGuard.h"
#include "HostApiCall.h"
#include "WindowsHostApi.h"

#include "AppError.h"
#include "channels/BinaryMessenger.h"
#include "channels/ChannelError.h"

#include <functional>

namespace core::testing {

using engine::channels::BinaryMessenger;
using engine::channels::ChannelError;
using engine::channels::Value;
using engine::channels::ValueList;

namespace {

using Method = std::function<QCoro::Task<Value>(const Value& request)>;

QCoro::Task<BinaryMessenger::Message> serve(Method method, BinaryMessenger::Message message) {
    const auto codec = hostapi::hostApiCodec();
    ValueList reply;
    try {
        const Value request = codec.decodeMessage(message);
        Value result = co_await method(request);
        reply.push_back(std::move(result));
    } catch (const ChannelError& e) {
        reply = e.toReplyList();
    } catch (const std::exception& e) {
        reply = {Value(engine::errorText(e)), Value("Error"), Value()};
    }
    co_return codec.encodeMessage(Value(reply));
}

} // namespace

DesktopHostStub::DesktopHostStub(BinaryMessenger& messenger, platform::DnsGuard& guard,
                                 const platform::AdminRights& adminRights)
    : m_messenger(messenger), m_guard(guard), m_adminRights(adminRights) {
    m_messenger.setMessageHandler(hostapi::WindowsHostApi::channelName("disableDNS"), [this](auto message) {
        return serve(
            [this](const Value& request) -> QCoro::Task<Value> {
                const auto* list = request.as<ValueList>();
                const auto* index = list && list->size() == 1 ? list->front().as<std::int64_t>() : nullptr;
                if (!index) throw ChannelError(QStringLiteral("index_arg unexpectedly null."), QStringLiteral("Error"));
                co_await m_guard.disableDns(*index);
                co_return Value();
            },
            std::move(message));
    });
    m_messenger.setMessageHandler(hostapi::WindowsHostApi::channelName("undoDisableDNS"), [this](auto message) {
        return serve(
            [this](const Value&) -> QCoro::Task<Value> {
                co_await m_guard.undoDisableDns();
                co_return Value();
            },
            std::move(message));
    });
    m_messenger.setMessageHandler(hostapi::WindowsHostApi::channelName("isRunningAsAdmin"), [this](auto message) {
        return serve([this](const Value&) -> QCoro::Task<Value> { co_return Value(m_adminRights.isRunningAsAdmin()); },
                     std::move(message));
    });
}

DesktopHostStub::~DesktopHostStub() {
    for (const char* method : {"disableDNS", "undoDisableDNS", "isRunningAsAdmin"})
        m_messenger.setMessageHandler(hostapi::WindowsHostApi::channelName(method), {});
}

QCoro::Task<> ShellDnsBlocking::blockDefaultDns(QString deviceName) {
    co_await m_block.blockDefaultDns(std::move(deviceName));
}

QCoro::Task<> ShellDnsBlocking::unblockDefaultDns() {
    co_await m_block.unblockDefaultDns();
}

} // namespace core::testing
