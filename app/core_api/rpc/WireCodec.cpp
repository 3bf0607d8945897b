/*
 * Converts between protobuf messages and the byte buffers that calls carry. A request is
 * serialised into one slice; a reply is brought into one slice and given to parseInto, whose
 * AppError is rethrown with a gRPC code, so callers handle a bad reply like a failed call.
 */
#include "WireCodec.h"

#include "AppError.h"
#include "MessageParsing.h"

#include <google/protobuf/message.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/status.h>

#include <optional>

namespace core_api::detail {

grpc::ByteBuffer encodeRequest(const google::protobuf::Message& request) {
    grpc::Slice slice(request.SerializeAsString());
    return grpc::ByteBuffer(&slice, 1);
}

void decodeReply(const grpc::ByteBuffer& bytes, google::protobuf::Message& reply) {
    grpc::Slice slice;
    // A reply may arrive in several slices, while the parser takes one contiguous view; the slice
    // outlives that view.
    if (!bytes.DumpToSingleSlice(&slice).ok()) throw unreadableReplyBuffer();
    decodeReply(std::string_view(reinterpret_cast<const char*>(slice.begin()), slice.size()), reply);
}

void decodeReply(std::string_view bytes, google::protobuf::Message& reply) {
    std::optional<engine::AppError> failure;
    try {
        parseInto(reply, bytes);
    } catch (const engine::AppError& error) {
        failure = undecodableReply(error);
    }
    if (failure) throw *failure;
}

// Keeps only the text of the cause; its own code is replaced by INTERNAL, 13.
engine::AppError undecodableReply(const engine::AppError& cause) {
    return engine::AppError(cause.text(), static_cast<int>(grpc::StatusCode::INTERNAL));
}

engine::AppError unreadableReplyBuffer() {
    return engine::AppError(QStringLiteral("Unreadable reply buffer"), static_cast<int>(grpc::StatusCode::INTERNAL));
}

} // namespace core_api::detail
