#include "CoreConfigException.h"

namespace core {

CoreConfigException::CoreConfigException(QString message) : engine::AppError(std::move(message)) {}

MissingRouteModeException::MissingRouteModeException(const QString& modeName)
    : CoreConfigException(QStringLiteral("Route mode %1 not found").arg(modeName)) {}

} // namespace core
