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

// The custom route mode the settings name has no row: it was deleted while the build ran. The
// deletion's own restart follows, so a live update may drop its build.
class MissingRouteModeException : public CoreConfigException {
public:
    explicit MissingRouteModeException(const QString& modeName);
};

} // namespace core
