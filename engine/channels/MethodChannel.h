#pragma once

#include "channels/MethodCodec.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace engine::channels {

// Where the handler of a method call puts its one answer.
class MethodResult {
public:
    void success(Value result = Value());
    void error(QString code, std::optional<QString> message = std::nullopt, Value details = Value());
    void notImplemented();

    // A call left unanswered gets the not-implemented reply.
    MethodReply take();

private:
    void answer(MethodReply reply);

    std::optional<MethodReply> m_reply;
};

// Named method calls over a messenger, both ends: serving them with a handler, and calling.
// While it serves, the channel's handler on the messenger is its own; it removes it when it goes.
class MethodChannel {
public:
    using Handler = std::function<void(const MethodCall&, MethodResult&)>;

    MethodChannel(BinaryMessenger& messenger, QString name, StandardMethodCodec codec = StandardMethodCodec());
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const { return m_name; }

    // An empty handler stops serving the channel.
    void setMethodCallHandler(Handler handler);

    QCoro::Task<MethodReply> invokeMethod(QString method, Value arguments = Value());

private:
    BinaryMessenger& m_messenger;
    QString m_name;
    StandardMethodCodec m_codec;
    bool m_serving = false;
};

} // namespace engine::channels
