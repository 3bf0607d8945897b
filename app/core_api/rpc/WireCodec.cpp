#include "WireCodec.h"

#include "AppError.h"
#include "MessageParsing.h"

#include <google/protobuf/message.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/status.h>

#include <optional>
#include <string_view>

namespace core_api::detail {

grpc::ByteBuffer encodeRequest(const google::protobuf::Message& request) {
    grpc::Slice slice(request.SerializeAsString());
    return grpc::ByteBuffer(&slice, 1);
}

void decodeReply(const grpc::ByteBuffer& bytes, google::protobuf::Message& reply) {
    grpc::Slice slice;
    if (!bytes.DumpToSingleSlice(&slice).ok())
        throw engine::AppError(QStringLiteral("Unreadable reply buffer"),
                               static_cast<int>(grpc::StatusCode::INTERNAL));
    std::optional<engine::AppError> failure;
    try {
        parseInto(reply,
                  std::string_view(reinterpret_cast<const char*>(slice.begin()), slice.size()));
    } catch (const engine::AppError& error) {
        failure = engine::AppError(error.text(), static_cast<int>(grpc::StatusCode::INTERNAL));
    }
    if (failure) throw *failure;
}

} // namespace core_api::detail
