#pragma once

#include "AppError.h"

namespace grpc {
class Status;
}

namespace core_api::detail {

// The error a failed call throws: the status message as text, the status code as code().
engine::AppError rpcError(const grpc::Status& status);

} // namespace core_api::detail
