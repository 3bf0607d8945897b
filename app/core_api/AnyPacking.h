#pragma once

#include <string>
#include <string_view>

namespace google::protobuf {
class Any;
class Descriptor;
class Message;
}

namespace core_api {

// The type-URL prefix that Any packing writes by default.
inline constexpr std::string_view kTypeUrlPrefix = "type.googleapis.com";

// The type URL that pack() gives a message of this type: the prefix, "/" and the full name.
std::string typeUrlOf(const google::protobuf::Descriptor& type);

google::protobuf::Any pack(const google::protobuf::Message& message);

// Merges the packed value into `target` when the name after the URL's last "/" is the target's
// full name, whatever comes before it. Otherwise raises engine::AppError ("invalid-data") with the
// type-mismatch text and leaves `target` unchanged; a malformed value is refused like parseInto.
void unpackTo(const google::protobuf::Any& any, google::protobuf::Message& target);

} // namespace core_api
