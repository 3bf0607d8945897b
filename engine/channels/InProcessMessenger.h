#pragma once

#include "channels/BinaryMessenger.h"

#include <map>
#include <memory>

namespace engine::channels {

// The messenger of one process: handlers run on the UI thread, each request on its own turn of
// the loop. A handler that throws is logged and its caller sees no reply.
class InProcessMessenger final : public BinaryMessenger {
public:
    QCoro::Task<Message> send(QString channel, Message message) override;
    void setMessageHandler(const QString& channel, Handler handler) override;

    bool hasHandler(const QString& channel) const { return m_handlers.count(channel) != 0; }

private:
    std::map<QString, std::shared_ptr<Handler>> m_handlers;
};

} // namespace engine::channels
