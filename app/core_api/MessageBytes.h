#pragma once

#include <cstddef>
#include <string>

namespace google::protobuf {
class Message;
}

namespace core_api {

// The deterministic encoding: map entries in key order, so equal messages give equal bytes.
// Stored BLOBs use it, because unique keys over them compare bytes.
std::string toBytes(const google::protobuf::Message& message);

// Same type and equal deterministic encodings. A message field that is set but empty differs from
// an unset one; unknown fields count; map order does not.
bool messagesEqual(const google::protobuf::Message& a, const google::protobuf::Message& b);

// Equal messages hash alike.
std::size_t messageHash(const google::protobuf::Message& message);

} // namespace core_api
