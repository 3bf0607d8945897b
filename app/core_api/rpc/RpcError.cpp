/*
 * Turns a gRPC status into the application's error, reading its message as UTF-8; UNAVAILABLE, for
 * example, gives code 14.
 */
#include "RpcError.h"

#include <grpcpp/support/status.h>

namespace core_api::detail {

engine::AppError rpcError(const grpc::Status& status) {
    return engine::AppError(QString::fromStdString(status.error_message()),
                            static_cast<int>(status.error_code()));
}

} // namespace core_api::detail
