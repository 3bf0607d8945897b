#pragma once

#include "channels/ChannelError.h"
#include "channels/CodecValue.h"
#include "channels/StandardCodec.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace engine::channels {
class BinaryMessenger;
}

namespace hostapi {

// The codec of the application's end: every integer goes out as a 64-bit integer.
engine::channels::StandardCodec hostApiCodec();

// The error for a channel that nobody answered.
engine::channels::ChannelError unansweredChannelError(const QString& channelName);

// Calls one host method and reads its reply: no reply, or one that is not a list, is the
// unanswered error; more than one item is the host's [code, message, details]; otherwise the
// result is item 0 (null for an empty list). A reply that does not decode or has a malformed
// error shape raises "channel-error" too, never a crash. arguments: none sends no message.
QCoro::Task<engine::channels::Value> callHostMethod(engine::channels::BinaryMessenger& messenger,
                                                    engine::channels::StandardCodec codec,
                                                    QString channelName,
                                                    std::optional<engine::channels::ValueList> arguments);

} // namespace hostapi
