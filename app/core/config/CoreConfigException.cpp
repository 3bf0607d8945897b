#include "CoreConfigException.h"

namespace core {

CoreConfigException::CoreConfigException(QString message) : engine::AppError(std::move(message)) {}

} // namespace core
