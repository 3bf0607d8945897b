#pragma once

// Internal to the RPC clients' sources; not part of the module's interface.

#include <string_view>

namespace engine {
class AppError;
}
namespace google::protobuf {
class Message;
}
namespace grpc {
class ByteBuffer;
}

namespace core_api::detail {

grpc::ByteBuffer encodeRequest(const google::protobuf::Message& request);

// Parses with the limits of every outside encoding. A reply that cannot be decoded fails the
// call like a gRPC error: engine::AppError with the parse error's text and code INTERNAL.
void decodeReply(const grpc::ByteBuffer& bytes, google::protobuf::Message& reply);
void decodeReply(std::string_view bytes, google::protobuf::Message& reply);

// The error of a reply that cannot be decoded, for `cause`: its text, code INTERNAL.
engine::AppError undecodableReply(const engine::AppError& cause);
engine::AppError unreadableReplyBuffer();

} // namespace core_api::detail
