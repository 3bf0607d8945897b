#pragma once

// Internal to the RPC clients' sources; not part of the module's interface.

#include "TextLines.h"

namespace google::protobuf {
class Message;
}
namespace grpc {
class ByteBuffer;
}

namespace core_api::detail {

// Decodes a reply whose repeated string field `linesField` may hold millions of entries: they are
// returned as lines, reserved to the byte, and never become strings of their own; every other
// field, known or not and in any order, is parsed into `rest` as decodeReply does. Reads the
// buffer's slices where they are, without joining them. Fails like decodeReply, also when an
// entry is not UTF-8, and leaves `rest` unchanged then.
engine::TextLines decodeReplyWithLines(const grpc::ByteBuffer& bytes, int linesField,
                                       google::protobuf::Message& rest);

} // namespace core_api::detail
