#include "HostApiHandlers.h"

#include "WindowsHostApi.h"

#include "AppError.h"

#include <cstdint>

namespace host {

using engine::channels::ChannelError;
using engine::channels::Value;
using engine::channels::ValueList;

namespace {

constexpr std::int64_t kLargestInterfaceIndex = 4294967295;

QString channelName(const char* method, const QString& suffix) {
    return hostapi::WindowsHostApi::channelName(method, suffix);
}

// The index of a disableDNS request, or the reply that refuses the request.

std::variant<qint64, ValueList> readIndex(const engine::channels::BinaryMessenger::Message& message) {
    Value request;
    try {
        request = hostApiCodec().decodeMessage(message);
    } catch (const std::exception& e) {
        return buildErrorReply(engine::errorText(e));
    }
    const auto* arguments = request.as<ValueList>();
    if (!arguments) return buildErrorReply(QStringLiteral("disableDNS expects a list of arguments"));
    if (arguments->empty()) return buildErrorReply(QStringLiteral("disableDNS expects an interface index"));
    const Value& item = arguments->front();
    if (item.isNull()) return buildErrorReply(QStringLiteral("index_arg unexpectedly null."));
    const auto* index = item.as<std::int64_t>();
    if (!index) return buildErrorReply(QStringLiteral("disableDNS expects an integer interface index"));
    if (*index < 0 || *index > kLargestInterfaceIndex)
        return buildErrorReply(
            QStringLiteral("Interface index %1 is outside 0 to %2").arg(*index).arg(kLargestInterfaceIndex));
    return static_cast<qint64>(*index);
}

QCoro::Task<ValueList> replyOf(QCoro::Task<std::optional<ChannelError>> call) {
    QString failure;
    try {
        const std::optional<ChannelError> error = co_await std::move(call);
        if (error) co_return buildErrorReply(*error);
        co_return ValueList{Value()};
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    co_return buildErrorReply(failure);
}

std::optional<QByteArray> encoded(ValueList reply) { return hostApiCodec().encodeMessage(Value(std::move(reply))); }

} // namespace

engine::channels::StandardCodec hostApiCodec() { return engine::channels::StandardCodec(); }

ValueList buildErrorReply(const ChannelError& error) { return error.toReplyList(); }

ValueList buildErrorReply(const QString& failureText) {
    return {Value(failureText), Value(QStringLiteral("Error")), Value()};
}

HostApiHandlers::HostApiHandlers(engine::channels::BinaryMessenger& messenger, WindowsHostApi& api, QString suffix)
    : m_messenger(messenger), m_api(api), m_suffix(std::move(suffix)) {
    m_messenger.setMessageHandler(channelName("disableDNS", m_suffix),
                                  [this](Message request) { return disableDns(std::move(request)); });
    m_messenger.setMessageHandler(channelName("undoDisableDNS", m_suffix),
                                  [this](Message request) { return undoDisableDns(std::move(request)); });
    m_messenger.setMessageHandler(channelName("isRunningAsAdmin", m_suffix),
                                  [this](Message request) { return isRunningAsAdmin(std::move(request)); });
}

HostApiHandlers::~HostApiHandlers() {
    for (const char* method : {"disableDNS", "undoDisableDNS", "isRunningAsAdmin"})
        m_messenger.setMessageHandler(channelName(method, m_suffix), {});
}

QCoro::Task<HostApiHandlers::Message> HostApiHandlers::disableDns(Message request) {
    std::variant<qint64, ValueList> index = readIndex(request);
    if (auto* refusal = std::get_if<ValueList>(&index)) co_return encoded(std::move(*refusal));
    ValueList reply = co_await replyOf(m_api.disableDNS(std::get<qint64>(index)));
    co_return encoded(std::move(reply));
}

QCoro::Task<HostApiHandlers::Message> HostApiHandlers::undoDisableDns(Message) {
    ValueList reply = co_await replyOf(m_api.undoDisableDNS());
    co_return encoded(std::move(reply));
}

QCoro::Task<HostApiHandlers::Message> HostApiHandlers::isRunningAsAdmin(Message) {
    ValueList reply;
    QString failure;
    try {
        const HostResult<bool> result = co_await m_api.isRunningAsAdmin();
        if (const auto* elevated = std::get_if<bool>(&result))
            reply = {Value(*elevated)};
        else
            reply = buildErrorReply(std::get<ChannelError>(result));
        co_return encoded(std::move(reply));
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    co_return encoded(buildErrorReply(failure));
}

} // namespace host
