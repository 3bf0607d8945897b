#pragma once

#include "channels/BinaryMessenger.h"
#include "channels/ChannelError.h"
#include "channels/CodecValue.h"
#include "channels/StandardCodec.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <variant>

namespace host {

// A host method's answer: its value, or the error to send back.
template <typename T>
using HostResult = std::variant<T, engine::channels::ChannelError>;

// The desktop program's side of the host API that the application calls.
class WindowsHostApi {
public:
    virtual ~WindowsHostApi() = default;
    // Nothing on success.
    virtual QCoro::Task<std::optional<engine::channels::ChannelError>> disableDNS(qint64 interfaceIndex) = 0;
    virtual QCoro::Task<std::optional<engine::channels::ChannelError>> undoDisableDNS() = 0;
    virtual QCoro::Task<HostResult<bool>> isRunningAsAdmin() = 0;
};

// The program's codec of both APIs: the standard values, an integer in 32 bits when it fits.
engine::channels::StandardCodec hostApiCodec();

// [code, message, details] of a channel error.
engine::channels::ValueList buildErrorReply(const engine::channels::ChannelError& error);
// [text, "Error", null] for a failure that is not a channel error.
engine::channels::ValueList buildErrorReply(const QString& failureText);

// Serves disableDNS, undoDisableDNS and isRunningAsAdmin on the messenger for its lifetime. Every
// request gets exactly one reply: [result] ([null] for none), or an error list. A disableDNS
// index must be an integer from 0 to 4294967295 in either wire width; anything else is refused
// with an error reply, so no other interface is ever exempted. Outlives the requests it serves.
class HostApiHandlers {
public:
    HostApiHandlers(engine::channels::BinaryMessenger& messenger, WindowsHostApi& api, QString suffix = {});
    ~HostApiHandlers();
    HostApiHandlers(const HostApiHandlers&) = delete;
    HostApiHandlers& operator=(const HostApiHandlers&) = delete;

private:
    using Message = engine::channels::BinaryMessenger::Message;
    QCoro::Task<Message> disableDns(Message request);
    QCoro::Task<Message> undoDisableDns(Message request);
    QCoro::Task<Message> isRunningAsAdmin(Message request);

    engine::channels::BinaryMessenger& m_messenger;
    WindowsHostApi& m_api;
    QString m_suffix;
};

} // namespace host
