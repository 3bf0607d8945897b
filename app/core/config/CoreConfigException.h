#pragma once

#include "AppError.h"

#include <QString>

namespace core {

// A configuration build failure meant for the user to read; shown after "Failed to start: ".
class CoreConfigException : public engine::AppError {
public:
    explicit CoreConfigException(QString message);

    const QString& message() const { return text(); }
};

} // namespace core
