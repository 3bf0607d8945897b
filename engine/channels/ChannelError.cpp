/*
 * Builds the error of a channel call, whose text falls back to the code when the message is
 * missing or empty, and lists its parts for an error reply.
 */
#include "channels/ChannelError.h"

namespace engine::channels {
namespace {

QString textOf(const QString& code, const std::optional<QString>& message) {
    return message && !message->isEmpty() ? *message : code;
}

} // namespace

ChannelError::ChannelError(QString code, std::optional<QString> message, Value details)
    : AppError(textOf(code, message), code), m_message(std::move(message)),
      m_details(std::move(details)) {}

ValueList ChannelError::toReplyList() const {
    // A missing message becomes null, while an empty one stays an empty text.
    return {Value(code()), m_message ? Value(*m_message) : Value(), m_details};
}

} // namespace engine::channels
