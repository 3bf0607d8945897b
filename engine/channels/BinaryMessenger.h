#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace engine::channels {

// Named channels that carry encoded messages between the application and native code.
// No message (std::nullopt) is a valid request; no reply means nobody serves the channel.
class BinaryMessenger {
public:
    using Message = std::optional<QByteArray>;
    using Handler = std::function<QCoro::Task<Message>(Message)>;

    virtual ~BinaryMessenger() = default;

    // The reply always arrives as a later event of the UI loop.
    virtual QCoro::Task<Message> send(QString channel, Message message) = 0;
    // An empty handler removes the channel's handler.
    virtual void setMessageHandler(const QString& channel, Handler handler) = 0;
};

} // namespace engine::channels
