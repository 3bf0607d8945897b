#pragma once

#include "AppError.h"
#include "channels/CodecValue.h"

#include <optional>

namespace engine::channels {

// The error of a channel call: a machine-readable code (also codeName()), an optional
// message and optional details. text() is the message, or the code when there is none.
class ChannelError : public AppError {
public:
    explicit ChannelError(QString code, std::optional<QString> message = std::nullopt,
                          Value details = Value());

    const QString& code() const { return codeName(); }
    const std::optional<QString>& message() const { return m_message; }
    const Value& details() const { return m_details; }

    // The wire form of an error reply: [code, message, details].
    ValueList toReplyList() const;

private:
    std::optional<QString> m_message;
    Value m_details;
};

} // namespace engine::channels
