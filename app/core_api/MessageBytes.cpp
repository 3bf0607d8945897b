/*
 * Encodes protobuf messages to deterministic bytes and bases both equality and hashing on those
 * bytes, so that the two agree.
 */
#include "MessageBytes.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include <functional>

namespace core_api {

std::string toBytes(const google::protobuf::Message& message) {
    std::string bytes;
    {
        google::protobuf::io::StringOutputStream stream(&bytes);
        google::protobuf::io::CodedOutputStream output(&stream);
        output.SetSerializationDeterministic(true);
        // Partial serialising skips the check for missing required fields.
        message.SerializePartialToCodedStream(&output);
    } // the coded stream flushes into `bytes` here
    return bytes;
}

bool messagesEqual(const google::protobuf::Message& a, const google::protobuf::Message& b) {
    // The type test is needed because two empty messages of different types both encode to zero
    // bytes.
    return a.GetDescriptor() == b.GetDescriptor() && toBytes(a) == toBytes(b);
}

std::size_t messageHash(const google::protobuf::Message& message) {
    return std::hash<std::string>{}(toBytes(message));
}

} // namespace core_api
