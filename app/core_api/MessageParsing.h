#pragma once

#include <cstddef>
#include <string_view>

namespace engine {
class AppError;
}
namespace google::protobuf {
class Message;
}

namespace core_api {

inline constexpr int kMaxNestingLevels = 64;
inline constexpr std::size_t kMaxMessageBytes = 64u * 1024u * 1024u;

// Merges an encoding into `message` by the standard merge rules, refusing more than
// kMaxNestingLevels nested sub-messages, more than kMaxMessageBytes of input and malformed input
// with engine::AppError (code name "invalid-data"). On a refusal `message` is left unchanged.
// Every encoding that comes from outside (BLOB columns, the core library) is read through here.
void parseInto(google::protobuf::Message& message, std::string_view bytes);

// The error parseInto throws for malformed input, for readers that walk an encoding themselves.
engine::AppError invalidEncoding(const google::protobuf::Message& message);

// A new message of type T holding the parsed bytes.
template <typename T>
T parse(std::string_view bytes) {
    T message;
    parseInto(message, bytes);
    return message;
}

} // namespace core_api
