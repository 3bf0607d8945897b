#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace db {

// The deterministic encoding of a message as stored in a BLOB column; an empty message gives an
// empty (not null) BLOB.
QByteArray messageToBlob(const google::protobuf::Message& message);
// Parses a BLOB into a fresh message with the core API's limits; throws on invalid bytes.
void messageFromBlob(std::string_view bytes, google::protobuf::Message& message);

// A message of type M kept in a BLOB column as its encoding.
template <typename M>
struct MessageBlobConverter {
    static M fromBlob(std::string_view bytes) {
        M message;
        messageFromBlob(bytes, message);
        return message;
    }
    static QByteArray toBlob(const M& message) { return messageToBlob(message); }
};

// The same for a nullable column: NULL and no message map to each other.
template <typename M>
struct NullableMessageBlobConverter {
    static std::optional<M> fromBlob(std::optional<std::string_view> bytes) {
        if (!bytes) return std::nullopt;
        return MessageBlobConverter<M>::fromBlob(*bytes);
    }
    static std::optional<QByteArray> toBlob(const std::optional<M>& message) {
        if (!message) return std::nullopt;
        return messageToBlob(*message);
    }
};

} // namespace db
