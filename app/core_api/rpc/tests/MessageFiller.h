#pragma once

namespace google::protobuf {
class Message;
}

namespace core_api::testing {

// Sets every field of message to a value that differs from its default and from every other
// field's value: nested messages a few levels deep, two elements per list and map, the first
// member of each oneof.
void fillMessage(google::protobuf::Message& message);

// Same type and same content, whatever the order of map entries.
bool sameMessage(const google::protobuf::Message& a, const google::protobuf::Message& b);

} // namespace core_api::testing
